"""ostrel-features: feature frames from candle files, the indicator catalogue, and charts.

    ostrel-features build SPEC INPUT... -o OUTPUT     build a feature frame
    ostrel-features indicators [NAME]                 list the indicators, or one in full
    ostrel-features plot SPEC INPUT... --symbol S -o chart.png
"""

from __future__ import annotations

import argparse
import json
import os
import re
import sys
import time

PROG = "ostrel-features"
DEFAULT_MEMORY_MB = 1024


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(2, f"{self.prog}: error: {message}\n")


def _parser():
    parser = _Parser(prog=PROG, description="Feature frames from market data files.",
                     formatter_class=argparse.RawDescriptionHelpFormatter)
    from . import __version__

    parser.add_argument("--version", action="version", version=f"{PROG} {__version__}")
    sub = parser.add_subparsers(dest="command", metavar="COMMAND", parser_class=_Parser)
    sub.required = True

    build = sub.add_parser(
        "build", help="build a feature frame from candle files",
        description="Build the feature frame of SPEC over the candles in INPUT. CSV and JSON output are the texts "
                    "of the command interface (values rounded to eight decimals); Parquet and Arrow carry full "
                    "doubles with the symbol and ts columns first. Without scaling, symbols are read and built a "
                    "few at a time, so memory stays bounded.")
    _input_arguments(build)
    build.add_argument("-o", "--output", required=True, metavar="OUTPUT",
                       help="output file (.parquet, .arrow/.feather, .csv, .json), or - for standard output")
    build.add_argument("--format", choices=("parquet", "arrow", "csv", "json"),
                       help="output format (default: from the output's extension)")
    build.add_argument("--threads", type=_positive, metavar="N", help="worker threads of a Parquet or Arrow build (default: one per core)")
    build.add_argument("--memory", type=_megabytes, default=DEFAULT_MEMORY_MB, metavar="MB",
                       help=f"about how much memory the input and each chunk of the frame may take before input "
                            f"is spilled to temporary files and the frame built in smaller chunks (default "
                            f"{DEFAULT_MEMORY_MB})")
    noise = build.add_mutually_exclusive_group()
    noise.add_argument("--quiet", action="store_true", help="no progress bar and no summary")
    noise.add_argument("--progress", action="store_true",
                       help="show the progress bar even when standard error is not a terminal")

    ind = sub.add_parser("indicators", help="list the indicator catalogue, or show one indicator",
                         description="List every indicator name the feature spec accepts, with its family, "
                                     "parameters, input and outputs; with NAME, everything about one.")
    ind.add_argument("name", nargs="?", metavar="NAME")
    ind.add_argument("--family", metavar="F", help="only this family (moving_averages, momentum, bands ...)")
    ind.add_argument("--json", action="store_true", help="machine-readable JSON")

    plot = sub.add_parser(
        "plot", help="chart one symbol's candles and features",
        description="Draw one symbol's candles with the overlay features (averages, bands, stops, pivots) on the "
                    "price panel and every other feature in its own panel below, on a shared time axis.")
    _input_arguments(plot, plot=True)
    plot.add_argument("-o", "--output", required=True, metavar="PNG", help="the chart file (.png, .svg, .pdf)")
    plot.add_argument("--last", type=_positive, metavar="N", help="only the last N rows of the frame")
    return parser


def _input_arguments(p, plot=False):
    p.add_argument("spec", metavar="SPEC", help="feature spec JSON file, or - for standard input")
    p.add_argument("inputs", nargs="+", metavar="INPUT",
                   help="candle files: CSV, Parquet, Arrow IPC/Feather or JSON Lines; several files, a directory "
                        "or a glob are read as one universe (a file without a symbol column holds the symbol of "
                        "its name)")
    p.add_argument("--input-format", choices=("csv", "parquet", "arrow", "jsonl"),
                   help="input format (default: from each file's extension)")
    p.add_argument("--symbol-column", metavar="NAME", help="the inputs' symbol column (default: symbol)")
    p.add_argument("--ts-column", metavar="NAME", help="the inputs' time column (default: ts)")
    if plot:
        p.add_argument("--symbol", required=True, metavar="S", help="the symbol to chart")
    else:
        p.add_argument("--symbol", metavar="NAME",
                       help="the symbol of a single input file without a symbol column (default: the spec's first "
                            "universe member)")
    for side in ("books", "trades", "sections"):
        p.add_argument(f"--{side}", metavar="FILE", nargs="+", help=f"{side} side table, long form keyed by ts "
                                                                    f"(and symbol)")


def _megabytes(text):
    try:
        value = float(text)
    except ValueError:
        value = -1.0
    if not value > 0:
        raise argparse.ArgumentTypeError(f"expected a positive number of megabytes, got {text!r}")
    return value


def _positive(text):
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected a positive whole number, got {text!r}") from None
    if value < 1:
        raise argparse.ArgumentTypeError(f"expected a positive whole number, got {text!r}")
    return value


# ---- the spec ---------------------------------------------------------------------------------

class Spec:
    """The spec file's text, checked by the engine, with its errors located in the file."""

    def __init__(self, path):
        from ._cli_errors import UserError

        self.path = "<stdin>" if path == "-" else path
        try:
            self.text = sys.stdin.read() if path == "-" else open(path, encoding="utf-8").read()
        except OSError as e:
            raise UserError(f"{path}: cannot read: {e.strerror or e}") from None
        except UnicodeDecodeError as e:
            raise UserError(f"{path}: not UTF-8 text ({e.reason} at byte {e.start})") from None
        from .features import Features

        try:
            self.features = Features(self.text)
        except ValueError as e:
            raise UserError(self._located(str(e))) from None
        self.doc = json.loads(self.text)

    def _located(self, message):
        m = re.fullmatch(r"parse: (.*) at line (\d+) column (\d+)", message, flags=re.S)
        if m:
            return f"{self.path}: line {m.group(2)}, column {m.group(3)}: parse: {m.group(1)}"
        m = re.match(r"unknown indicator: (.*?): ", message)
        if m:
            at = self._find(json.dumps(m.group(1), ensure_ascii=False))
            if at:
                return f"{self.path}: line {at[0]}, column {at[1]}: {message}"
        return f"{self.path}: {message}"

    def _find(self, needle):
        """(line, column) of the JSON string `needle`, preferably as the value of a name or metric."""
        m = re.search(r'"(?:name|metric)"\s*:\s*(' + re.escape(needle) + ")", self.text)
        k = m.start(1) if m else self.text.find(needle)
        if k < 0:
            return None
        line = self.text.count("\n", 0, k) + 1
        return line, k - (self.text.rfind("\n", 0, k) + 1) + 1

    def _field(self, key, position):
        if isinstance(self.doc, dict):
            return self.doc.get(key)
        return self.doc[position] if len(self.doc) > position else None

    @property
    def scaled(self):
        return self._field("scaling", 6) is not None

    @property
    def first_symbol(self):
        universe = self._field("universe", 0)
        return universe[0] if universe else ""


# ---- reading the inputs ---------------------------------------------------------------------

class Inputs:
    """The candle and side files of a command, gathered per symbol."""

    def __init__(self, args, memory_mb, default_symbol, forced=False, only=None, progress=None):
        from ._cli_read import CANDLES, Partition, Reader, sources

        renames = {}
        if args.symbol_column:
            renames["symbol"] = args.symbol_column
        if args.ts_column:
            renames["ts"] = args.ts_column
        budget = int(memory_mb * (1 << 20))
        self.candles = Partition(budget, only=only)
        self.sides = {}
        reading = [(CANDLES, sources(args.inputs, args.input_format, default_symbol), self.candles)]
        for side in ("books", "trades", "sections"):
            patterns = getattr(args, side)
            if patterns:
                part = Partition(budget, only=only)
                self.sides[side] = part
                reading.append((side, sources(patterns, args.input_format, None), part))
        for kind, files, part in reading:
            reader = Reader(kind, renames, forced_symbol=forced and kind == CANDLES)
            for source in files:
                for batch in reader.batches(source):
                    part.add(batch)
                    if progress is not None:
                        progress.update(batch.num_rows)

    def symbols(self):
        return self.candles.symbols()

    def rows(self, symbol):
        return self.candles.rows[symbol]

    def chunk(self, symbols):
        """(candles, books, trades, sections) Arrow tables of `symbols`."""
        import pyarrow as pa

        from ._cli_read import _concat_tables

        tables = [self.candles.table(s) for s in symbols]
        candles = _concat_tables(tables) if tables else None
        if candles is None:
            candles = pa.table({"symbol": pa.array([], pa.string()), "ts": pa.array([], pa.int64()),
                                **{c: pa.array([], pa.float64()) for c in ("open", "high", "low", "close", "volume")}})
        sides = {k: p.side_table(symbols) for k, p in self.sides.items()}
        return candles, sides

    def close(self):
        self.candles.close()
        for p in self.sides.values():
            p.close()


def _chunks(inputs, whole, rows_per_chunk):
    """Symbols in byte order, grouped so that each group holds about `rows_per_chunk` candles."""
    symbols = inputs.symbols()
    if whole or not symbols:
        return [symbols]
    out, current, rows = [], [], 0
    for s in symbols:
        current.append(s)
        rows += inputs.rows(s)
        if rows >= rows_per_chunk:
            out.append(current)
            current, rows = [], 0
    if current:
        out.append(current)
    return out


def _bar(enabled, **kw):
    if not enabled:
        return None
    try:
        from tqdm import tqdm
    except ImportError:
        return None
    return tqdm(file=sys.stderr, dynamic_ncols=True, unit_scale=True, **kw)


# ---- build ------------------------------------------------------------------------------------

def _output_format(args):
    from ._cli_errors import UserError
    from ._cli_write import OUTPUT_SUFFIXES

    if args.format:
        return args.format
    if args.output == "-":
        raise UserError("writing to standard output needs --format")
    _, suffix = os.path.splitext(args.output.lower())
    fmt = OUTPUT_SUFFIXES.get(suffix)
    if fmt is None:
        raise UserError(f"{args.output}: cannot tell the output format from its name: use --format "
                        f"(parquet, arrow, csv or json)")
    return fmt


def _columnar_build(features, candles, sides, threads):
    from ._cli_errors import UserError

    try:
        return features.build(candles, output="arrow", threads=threads, **sides)
    except ValueError as e:
        raise UserError(str(e)) from None


def cmd_build(args):
    from ._cli_errors import UserError
    from ._cli_write import TEXT_FORMATS, CsvFrameWriter, JsonFrameWriter, TableFrameWriter

    started = time.perf_counter()
    fmt = _output_format(args)
    spec = Spec(args.spec)
    show = args.progress or (not args.quiet and sys.stderr.isatty())
    reading = _bar(show, desc="reading", unit=" rows")
    try:
        inputs = Inputs(args, args.memory, args.symbol or spec.first_symbol, forced=bool(args.symbol),
                        progress=reading)
    finally:
        if reading is not None:
            reading.close()
    try:
        # A candle costs its frame row and, for the text formats, its JSON input and output text.
        row_bytes = 64 * (len(spec.features.columns) + 12)
        chunks = _chunks(inputs, whole=spec.scaled, rows_per_chunk=max(1, int(args.memory * (1 << 20)) // row_bytes))
        total = sum(inputs.rows(s) for s in inputs.symbols())
        bar = _bar(show, desc="building", unit=" candles", total=total)
        # The frame goes to a temporary file beside the output, renamed into place when complete,
        # so a failed build leaves no partial file.
        target = None if args.output == "-" else args.output
        partial = None if target is None else f"{target}.partial-{os.getpid()}"
        stream = sink = None
        try:
            try:
                if fmt in TEXT_FORMATS:
                    stream = sys.stdout if target is None else open(partial, "w", encoding="utf-8", newline="")
                    writer = (CsvFrameWriter if fmt == "csv" else JsonFrameWriter)(stream)
                else:
                    import pyarrow as pa

                    if target is None:
                        sink = pa.PythonFile(sys.stdout.buffer, mode="w")
                    else:
                        open(partial, "wb").close()  # a plain OSError when the place is not writable
                        sink = pa.OSFile(partial, "wb")
                    writer = TableFrameWriter(sink, fmt, spec.features.columns)
            except OSError as e:
                raise UserError(f"{args.output}: cannot write: {e.strerror or e}") from None
            store = None
            done = 0
            for chunk in chunks:
                candles, sides = inputs.chunk(chunk)
                if fmt in TEXT_FORMATS:
                    from . import FeatureStore
                    from ._cli_write import build_text
                    from ._columnar import symbol_batches

                    store = store or FeatureStore(spec.text)
                    try:
                        batches = symbol_batches(candles, **sides)
                    except ValueError as e:
                        raise UserError(str(e)) from None
                    writer.add(build_text(store, fmt, batches))
                else:
                    writer.add(_columnar_build(spec.features, candles, sides, args.threads))
                done += len(chunk)
                if bar is not None:
                    bar.set_postfix_str(f"{done}/{len(inputs.symbols())} symbols")
                    bar.update(sum(inputs.rows(s) for s in chunk))
            writer.close()
            if target is None:
                (stream or sys.stdout.buffer).flush()
            else:
                (stream or sink).close()
                os.replace(partial, target)
                partial = None
        finally:
            if bar is not None:
                bar.close()
            if target is not None:
                for f in (stream, sink):
                    if f is not None and not f.closed:
                        f.close()
            if partial is not None and os.path.exists(partial):
                os.remove(partial)
    finally:
        inputs.close()
    if not args.quiet:
        where = "standard output" if args.output == "-" else args.output
        columns = 2 + len(spec.features.columns)
        print(f"{PROG}: {writer.rows} rows x {columns} columns from {len(inputs.symbols())} symbols and {total} "
              f"candles to {where} in {time.perf_counter() - started:.2f} s", file=sys.stderr)
    return 0


# ---- indicators -----------------------------------------------------------------------------

def cmd_indicators(args):
    from ._cli_errors import UserError
    from ._indicators import FAMILIES, catalogue

    table = catalogue()
    if args.family and args.family not in FAMILIES:
        raise UserError(f"unknown family {args.family!r}; the families are: {', '.join(FAMILIES)}")
    if args.name:
        entry = _lookup(table, args.name)
        if args.family and entry.family != args.family:
            raise UserError(f"{entry.name} is in the family {entry.family}, not {args.family}")
        if args.json:
            print(json.dumps(entry.to_dict(), ensure_ascii=False, indent=2))
        else:
            print(_describe(entry, table))
        return 0
    entries = [e for e in table.values() if not args.family or e.family == args.family]
    if args.json:
        print(json.dumps([e.to_dict() for e in entries], ensure_ascii=False, indent=1))
        return 0
    rows = [("NAME", "FAMILY", "PARAMETERS", "INPUT", "WARM-UP", "OUTPUTS")]
    for e in entries:
        outputs = ", ".join(e.outputs) or "-"
        params = ", ".join(f"{n}:{k}" for n, k in e.parameters) or "-"
        params = params if len(params) <= 40 else params[:39] + "…"
        name = f"{e.name} -> {e.alias_of}" if e.alias_of else e.name
        source = e.input if e.feeds == "none" else f"{e.input}({e.feeds})"
        warmup = e.warmup if len(e.warmup) <= 24 else e.warmup[:23] + "…"
        rows.append((name, e.family, params, source, warmup or "-", outputs))
    widths = [max(len(r[k]) for r in rows) for k in range(5)]
    for r in rows:
        print("  ".join(r[k].ljust(widths[k]) for k in range(5)) + "  " + r[5])
    print(f"{len(entries)} names; {PROG} indicators NAME shows one in full, with its construction checks",
          file=sys.stderr)
    return 0


def _lookup(table, name):
    from ._cli_errors import UserError

    if name in table:
        return table[name]
    folded = [n for n in table if n.lower() == name.lower()]
    if len(folded) == 1:
        return table[folded[0]]
    import difflib

    close = difflib.get_close_matches(name, list(table), n=5, cutoff=0.6)
    hint = f"; did you mean {', '.join(close)}?" if close else ""
    raise UserError(f"unknown indicator {name!r}{hint} ({PROG} indicators lists all {len(table)})")


def _describe(e, table):
    from ._indicators import FAMILIES, INPUTS, KIND_TEXT

    lines = [f"{e.name}" + (f"  (alias of {e.alias_of})" if e.alias_of else ""),
             f"  family       {e.family} ({FAMILIES[e.family]})"]
    if e.summary:
        lines.append(f"  rule         {e.summary}")
    if e.parameters:
        lines.append("  parameters   " + "\n               ".join(
            f"{k}. {n}: {kind} ({KIND_TEXT[kind]})" for k, (n, kind) in enumerate(e.parameters)))
    else:
        lines.append("  parameters   none (a params list is ignored)")
    lines.append(f"  input        {e.input}: {INPUTS[e.input]}")
    if e.feeds != "none":
        lines.append(f"  feeds        needs the {e.feeds} feed")
    if e.outputs:
        lines.append(f"  outputs      {e.outputs[0]} (the primary value), " + ", ".join(e.outputs[1:]))
    else:
        lines.append("  outputs      one value")
    lines.append(f"  warm-up      {e.warmup or 'until its first value'}")
    if e.checks:
        lines.append("  checks       " + "\n               ".join(f"{t} ({v})" for t, v in e.checks))
    if e.aliases:
        lines.append(f"  aliases      {', '.join(e.aliases)}")
    params = ", ".join(n for n, _ in e.parameters)
    field = f', "field": "{e.outputs[-1]}"' if e.outputs else ""
    lines.append(f'  feature      {{"kind": "indicator", "name": "{e.name}", "params": [{params}]{field}}}')
    return "\n".join(lines)


# ---- plot -------------------------------------------------------------------------------------

def cmd_plot(args):
    from ._cli_plot import plot
    from ._cli_errors import UserError

    spec = Spec(args.spec)
    inputs = Inputs(args, DEFAULT_MEMORY_MB, args.symbol, only={args.symbol})
    try:
        symbols = inputs.symbols()
        if args.symbol not in symbols:
            found = ", ".join(symbols[:10]) + (" ..." if len(symbols) > 10 else "")
            raise UserError(f"symbol {args.symbol!r} is not in the input (found: {found or 'no rows'})")
        candles, sides = inputs.chunk([args.symbol])
    finally:
        inputs.close()
    frame = _columnar_build(spec.features, candles, sides, None)
    summary = plot(spec, candles, frame, args.symbol, args.output, args.last)
    print(f"{PROG}: chart of {summary} to {args.output}", file=sys.stderr)
    return 0


def _needs(*modules):
    from ._cli_errors import UserError

    for name in modules:
        try:
            __import__(name)
        except ImportError:
            raise UserError(f"this command needs {name}: pip install 'ostrel-feature-store[cli]'") from None


# ---- entry point ------------------------------------------------------------------------------

COMMANDS = {"build": cmd_build, "indicators": cmd_indicators, "plot": cmd_plot}


def main(argv=None) -> int:
    args = _parser().parse_args(argv)
    from ._cli_errors import UserError

    try:
        if args.command != "indicators":
            _needs("pyarrow", "numpy", "pandas")
        return COMMANDS[args.command](args)
    except UserError as e:
        print(f"{PROG}: error: {e}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(f"{PROG}: interrupted", file=sys.stderr)
        return 130
    except BrokenPipeError:
        # The reader of standard output went away (| head): not an error of ours.
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        return 141


if __name__ == "__main__":
    sys.exit(main())
