"""Input files of the command line: CSV, Parquet, Arrow IPC/Feather and JSON Lines tables of
candles and of the books, trades and sections side tables, read as Arrow record batches with the
columnar API's column names, and gathered per symbol in bounded memory."""

from __future__ import annotations

import csv
import glob
import io
import json
import os
import tempfile
from dataclasses import dataclass
from datetime import datetime
from pathlib import Path

import numpy as np
import pyarrow as pa
import pyarrow.compute as pc

from ._cli_errors import UserError
from ._columnar import DERIV_COLUMNS


FORMAT_SUFFIXES = {".csv": "csv", ".parquet": "parquet", ".pq": "parquet", ".arrow": "arrow", ".feather": "arrow",
                   ".ipc": "arrow", ".arrows": "arrow", ".jsonl": "jsonl", ".ndjson": "jsonl", ".json": "jsonl"}
COMPRESSION_SUFFIXES = (".gz", ".bz2", ".zst", ".lz4")

# Column kinds: "time" (int64 ms or a datetime), "float", "str", "bool".
CANDLES = "candles"
KINDS = {
    CANDLES: ({"ts": "time", "open": "float", "high": "float", "low": "float", "close": "float", "volume": "float"},
              {"symbol": "str", "reference": "float", **{c: "float" for c in DERIV_COLUMNS}}),
    "books": ({"ts": "time", "side": "str", "price": "float", "size": "float"}, {"symbol": "str"}),
    "trades": ({"ts": "time", "price": "float", "size": "float", "side": "str"},
               {"symbol": "str", "timestamp": "time"}),
    "sections": ({"ts": "time", "change": "float", "volume": "float"},
                 {"symbol": "str", "timestamp": "time", "new_high": "bool", "new_low": "bool"}),
}
CHOICES = {("books", "side"): ("bid", "ask"), ("trades", "side"): ("buy", "sell")}

# The texts pyarrow reads as a missing value in a CSV cell.
CSV_NULLS = {"", "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN", "N/A", "NA",
             "NULL", "NaN", "n/a", "nan", "null"}
CSV_TRUE = {"1", "True", "TRUE", "true"}
CSV_FALSE = {"0", "False", "FALSE", "false"}

BATCH_ROWS = 65536


@dataclass(frozen=True)
class Source:
    """One input file, its format, and the symbol its rows get when it has no symbol column."""

    path: Path
    fmt: str
    symbol: str | None = None

    def __str__(self):
        return str(self.path)


def _strip_compression(name: str) -> str:
    for suffix in COMPRESSION_SUFFIXES:
        if name.lower().endswith(suffix):
            return name[: -len(suffix)]
    return name


def format_of(path, forced=None) -> str:
    if forced:
        return forced
    name = _strip_compression(Path(path).name)
    fmt = FORMAT_SUFFIXES.get(Path(name).suffix.lower())
    if fmt is None:
        raise UserError(f"{path}: cannot tell the file format from its name: use --input-format "
                        f"(csv, parquet, arrow or jsonl)")
    return fmt


def symbol_of(path) -> str:
    """The symbol a per-symbol file stands for: its name without the format suffixes."""
    name = _strip_compression(Path(path).name)
    stem, suffix = os.path.splitext(name)
    return stem if suffix.lower() in FORMAT_SUFFIXES else name


def sources(patterns, forced_format=None, default_symbol=None) -> list[Source]:
    """The files named by `patterns` (files, directories or globs). Rows of a file without a
    symbol column belong to `default_symbol` when one file is named plainly, else to the file's
    own name (``BTC.csv`` holds BTC)."""
    paths, several = [], len(patterns) > 1
    for pattern in patterns:
        p = Path(pattern)
        if p.is_dir():
            found = sorted(q for q in p.iterdir() if q.is_file() and not q.name.startswith(".")
                           and (forced_format or _strip_compression(q.name).lower().endswith(tuple(FORMAT_SUFFIXES))))
            if not found:
                raise UserError(f"{pattern}: the directory holds no CSV, Parquet, Arrow or JSON Lines file")
            paths += found
            several = True
        elif not p.exists() and glob.has_magic(pattern):
            found = sorted(Path(q) for q in glob.glob(pattern) if Path(q).is_file())
            if not found:
                raise UserError(f"{pattern}: no file matches")
            paths += found
            several = True
        elif not p.exists():
            raise UserError(f"{pattern}: no such file")
        else:
            paths.append(p)
    out = []
    for path in paths:
        symbol = symbol_of(path) if several else default_symbol
        out.append(Source(path, format_of(path, forced_format), symbol))
    return out


# ---- reading ----------------------------------------------------------------------------------

class Reader:
    """Reads the files of one table kind as normalized record batches: canonical column names,
    ts as int64 or timestamp, values as float64, symbols as strings."""

    def __init__(self, kind, renames=None, forced_symbol=False):
        self.kind = kind
        self.required, self.optional = KINDS[kind]
        self.renames = dict(renames or {})  # canonical name -> the files' name
        self.forced_symbol = forced_symbol
        self._lines = None  # line numbers of the rows of the JSON Lines batch being normalized
        self._map = {}  # canonical name -> the current file's column

    def _file_name(self, name):
        return self._map.get(name, self.renames.get(name, name))

    def _canonical(self, names):
        """Each file column's canonical name; a column shadowed by a renamed one is ignored."""
        inverse = {theirs: ours for ours, theirs in self._map.items()}
        return [inverse.get(n, "\0" + n) for n in names]

    def _map_columns(self, names):
        # A renamed column is used when the file has it (candles), the canonical one otherwise
        # (side tables keep their own names).
        self._map = {}
        for ours, theirs in self.renames.items():
            if theirs in names:
                self._map[ours] = theirs
        for n in names:
            if n not in self._map and n not in self._map.values():
                self._map[n] = n

    def batches(self, source: Source):
        try:
            if source.fmt == "csv":
                yield from self._csv(source)
            elif source.fmt == "parquet":
                yield from self._parquet(source)
            elif source.fmt == "arrow":
                yield from self._arrow(source)
            else:
                yield from self._jsonl(source)
        except UserError:
            raise
        except OSError as e:
            raise UserError(f"{source}: cannot read: {e.strerror or e}") from None

    # -- schema checks shared by all formats
    def _check_columns(self, source, raw):
        self._map_columns(raw)
        names = self._canonical(raw)
        for col in self.required:
            if col not in names:
                theirs = self._file_name(col)
                hint = f" (given as --{col.replace('_', '-')}-column)" if theirs != col else ""
                raise UserError(f"{source}: missing column {theirs!r}{hint}; the file has: {', '.join(raw) or 'none'}")
        if self.kind == CANDLES:
            present = [c for c in DERIV_COLUMNS if c in names]
            if present and len(present) != len(DERIV_COLUMNS):
                missing = next(c for c in DERIV_COLUMNS if c not in names)
                raise UserError(f"{source}: missing column {missing!r}: the derivatives columns come together "
                                f"({', '.join(DERIV_COLUMNS)})")
        if "symbol" in names and self.forced_symbol:
            raise UserError(f"{source}: --symbol names the symbol of a file without a symbol column, and this "
                            f"file has one")
        if "symbol" not in names and source.symbol is None and self.kind == CANDLES:
            raise UserError(f"{source}: no symbol column: name it with --symbol-column or give --symbol")
        return names

    def _wanted(self, names):
        return [n for n in names if n in self.required or n in self.optional]

    # -- CSV: pyarrow's reader, and a line-by-line scan to explain what it refused
    def _csv(self, source):
        import pyarrow.csv as pcsv

        with _open_text(source) as f:
            header = next(csv.reader(f), None)
        if header is None:
            raise UserError(f"{source}: the file is empty (no header line)")
        names = self._check_columns(source, header)
        kinds = self._kinds(names)
        types = {self._file_name(n): _CSV_TYPES[k] for n, k in kinds.items() if _CSV_TYPES.get(k) is not None}
        convert = pcsv.ConvertOptions(column_types=types, include_columns=[self._file_name(n) for n in kinds],
                                      strings_can_be_null=False)
        try:
            reader = pcsv.open_csv(pa.input_stream(str(source.path), compression="detect"),
                                   read_options=pcsv.ReadOptions(block_size=1 << 22), convert_options=convert)
            row = 0
            for batch in reader:
                yield self._normalize(source, batch, row)
                row += batch.num_rows
        except pa.ArrowInvalid as e:
            raise UserError(self._csv_problem(source, str(e))) from None

    def _kinds(self, names):
        out = {}
        for n in self._wanted(names):
            out[n] = self.required.get(n) or self.optional[n]
        return out

    def _csv_problem(self, source, fallback):
        """The first line of a CSV file that pyarrow could not read, and why."""
        with _open_text(source) as f:
            reader = csv.reader(f)
            header = next(reader)
            kinds = self._kinds(self._canonical(header))
            positions = {n: self._canonical(header).index(n) for n in kinds}
            for record in reader:
                if not record:
                    continue
                line = reader.line_num
                if len(record) != len(header):
                    return f"{source}: line {line}: expected {len(header)} fields, found {len(record)}"
                for name, kind in kinds.items():
                    k = positions[name]
                    problem = _cell_problem(record[k], kind, name in self.required)
                    if problem:
                        return f"{source}: line {line}, column {k + 1} ({header[k]}): {problem}"
        return f"{source}: {fallback.splitlines()[0]}"

    def _parquet(self, source):
        import pyarrow.parquet as pq

        try:
            pf = pq.ParquetFile(str(source.path))
        except (pa.ArrowInvalid, pa.ArrowIOError) as e:
            raise UserError(f"{source}: not a readable Parquet file ({_first_line(e)})") from None
        names = self._check_columns(source, pf.schema_arrow.names)
        columns = [self._file_name(n) for n in self._wanted(names)]
        row = 0
        for batch in pf.iter_batches(batch_size=BATCH_ROWS, columns=columns):
            yield self._normalize(source, batch, row)
            row += batch.num_rows

    def _arrow(self, source):
        try:
            reader = pa.ipc.open_file(pa.memory_map(str(source.path)))
            batches = (reader.get_batch(i) for i in range(reader.num_record_batches))
            schema = reader.schema
        except pa.ArrowInvalid:
            try:
                reader = pa.ipc.open_stream(pa.memory_map(str(source.path)))
                batches, schema = iter(reader), reader.schema
            except pa.ArrowInvalid as e:
                raise UserError(f"{source}: not a readable Arrow IPC or Feather file ({_first_line(e)})") from None
        names = self._check_columns(source, schema.names)
        keep = [self._file_name(n) for n in self._wanted(names)]
        row = 0
        for batch in batches:
            batch = batch.select(keep)
            yield self._normalize(source, batch, row)
            row += batch.num_rows

    def _jsonl(self, source):
        """JSON Lines read record by record, so a problem is reported with its line."""
        with _open_text(source) as f:
            rows, lines, checked = [], [], False
            for line_no, line in enumerate(f, start=1):
                if not line.strip():
                    continue
                try:
                    record = json.loads(line.rstrip("\r\n"))
                except json.JSONDecodeError as e:
                    raise UserError(f"{source}: line {line_no}, column {e.colno}: not JSON: {e.msg}") from None
                if not isinstance(record, dict):
                    raise UserError(f"{source}: line {line_no}: expected a JSON object per line, found "
                                    f"{type(record).__name__}")
                if not checked:
                    names = self._check_columns(source, list(record))
                    kinds = self._kinds(names)
                    checked = True
                values = {}
                for name, kind in kinds.items():
                    value = record.get(self._file_name(name))
                    problem = _json_problem(value, kind, name in self.required)
                    if problem:
                        raise UserError(f"{source}: line {line_no}, field {self._file_name(name)!r}: {problem}")
                    values[name] = value
                rows.append(values)
                lines.append(line_no)
                if len(rows) == BATCH_ROWS:
                    yield self._normalize(source, _rows_to_batch(rows, kinds), 0, lines)
                    rows, lines = [], []
            if not checked:
                raise UserError(f"{source}: the file holds no record")
            if rows:
                yield self._normalize(source, _rows_to_batch(rows, kinds), 0, lines)

    # -- normalization
    def _normalize(self, source, batch, first_row, lines=None):
        self._lines = lines
        names = self._canonical(batch.schema.names)
        columns, fields = [], []
        for name, col in zip(names, batch.columns):
            kind = self.required.get(name) or self.optional.get(name)
            if kind is None:
                continue
            col = self._convert(source, name, kind, col, first_row)
            columns.append(col)
            fields.append(name)
        out = pa.RecordBatch.from_arrays(columns, names=fields)
        if "symbol" not in fields and source.symbol is not None:
            out = out.append_column("symbol", pa.array([source.symbol] * out.num_rows, type=pa.string()))
        return out

    def _where(self, source, name, row):
        """'line N, column K (name)' or 'row N, column name' of a data row."""
        if self._lines is not None:
            return f"line {self._lines[row]}, field {self._file_name(name)!r}"
        if source.fmt == "csv":
            line, header = _csv_line_of(source, row)
            if line is not None:
                k = self._canonical(header).index(name)
                return f"line {line}, column {k + 1} ({header[k]})"
        return f"row {row + 1}, column {self._file_name(name)!r}"

    def _convert(self, source, name, kind, col, first_row):
        typ = col.type
        if pa.types.is_dictionary(typ):
            col = col.cast(typ.value_type)
            typ = col.type
        required = name in self.required or name == "symbol"
        if required and col.null_count:
            bad = int(np.flatnonzero(col.is_null().to_numpy(zero_copy_only=False))[0])
            raise UserError(f"{source}: {self._where(source, name, first_row + bad)}: missing value")
        if kind == "float":
            if pa.types.is_floating(typ) or pa.types.is_integer(typ) or pa.types.is_decimal(typ):
                return col.cast(pa.float64())
            raise UserError(f"{source}: column {self._file_name(name)!r} must hold numbers (found {typ})")
        if kind == "str":
            if pa.types.is_string(typ) or pa.types.is_large_string(typ):
                col = col.cast(pa.string())
            elif pa.types.is_integer(typ) and name == "symbol":
                col = col.cast(pa.string())
            else:
                raise UserError(f"{source}: column {self._file_name(name)!r} must hold text (found {typ})")
            allowed = CHOICES.get((self.kind, name))
            if allowed:
                bad_mask = pc.invert(pc.is_in(col, value_set=pa.array(allowed)))
                if pc.any(bad_mask).as_py():
                    bad = int(np.flatnonzero(bad_mask.to_numpy(zero_copy_only=False))[0])
                    raise UserError(f"{source}: {self._where(source, name, first_row + bad)}: expected "
                                    f"{' or '.join(repr(a) for a in allowed)}, found {col[bad].as_py()!r}")
            return col
        if kind == "bool":
            if pa.types.is_boolean(typ):
                return col.fill_null(False)
            if pa.types.is_integer(typ):
                return pc.not_equal(col, 0).fill_null(False)
            raise UserError(f"{source}: column {self._file_name(name)!r} must hold true or false (found {typ})")
        return self._time(source, name, col, first_row)

    def _time(self, source, name, col, first_row):
        typ = col.type
        if pa.types.is_integer(typ):
            return col.cast(pa.int64())
        if pa.types.is_timestamp(typ):
            return col
        if pa.types.is_date(typ):
            return col.cast(pa.timestamp("ms"))
        if pa.types.is_floating(typ):
            values = col.to_numpy(zero_copy_only=False)
            bad = np.flatnonzero(~np.isfinite(values) | (values != np.trunc(values)))
            if bad.size:
                raise UserError(f"{source}: {self._where(source, name, first_row + int(bad[0]))}: expected whole "
                                f"milliseconds, found {values[bad[0]]!r}")
            return col.cast(pa.int64())
        if pa.types.is_string(typ) or pa.types.is_large_string(typ):
            return _parse_times(source, col, lambda row: self._where(source, name, first_row + row))
        raise UserError(f"{source}: column {self._file_name(name)!r} must hold integer milliseconds or times "
                        f"(found {typ})")


_CSV_TYPES = {"float": pa.float64(), "str": pa.string(), "bool": pa.bool_(), "time": None}


def _cell_problem(text, kind, required):
    if text in CSV_NULLS:
        return "missing value" if required else None
    if kind == "float":
        try:
            float(text)
        except ValueError:
            return f"not a number: {text!r}"
    elif kind == "time":
        if not _is_time_text(text):
            return f"expected integer milliseconds or an ISO 8601 time, found {text!r}"
    elif kind == "bool" and text not in CSV_TRUE | CSV_FALSE:
        return f"expected true or false, found {text!r}"
    return None


def _json_problem(value, kind, required):
    if value is None:
        return "missing value" if required else None
    if kind == "float":
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            return f"expected a number, found {json.dumps(value)}"
    elif kind == "time":
        if isinstance(value, bool) or not (isinstance(value, int) or (isinstance(value, str) and _is_time_text(value))):
            return f"expected integer milliseconds or an ISO 8601 time, found {json.dumps(value)}"
    elif kind == "bool":
        if not isinstance(value, bool):
            return f"expected true or false, found {json.dumps(value)}"
    elif not isinstance(value, str):
        return f"expected a string, found {json.dumps(value)}"
    return None


def _is_time_text(text):
    try:
        int(text)
        return True
    except ValueError:
        pass
    try:
        datetime.fromisoformat(text)
        return True
    except ValueError:
        return False


def _rows_to_batch(rows, kinds):
    arrays, names = [], []
    for name, kind in kinds.items():
        values = [r[name] for r in rows]
        if kind == "float":
            arr = pa.array(values, type=pa.float64())
        elif kind == "bool":
            arr = pa.array(values, type=pa.bool_())
        elif kind == "str":
            arr = pa.array(values, type=pa.string())
        elif all(isinstance(v, int) for v in values):
            arr = pa.array(values, type=pa.int64())
        else:
            arr = pa.array([str(v) if v is not None else None for v in values], type=pa.string())
        arrays.append(arr)
        names.append(name)
    return pa.RecordBatch.from_arrays(arrays, names=names)


def _parse_times(source, col, where):
    """ISO 8601 texts as timestamps: zone-aware texts in UTC, naive ones as they are."""
    texts = col.to_pylist()
    parsed = []
    zone = None
    for k, text in enumerate(texts):
        try:
            value = datetime.fromisoformat(text)
        except (TypeError, ValueError):
            try:
                parsed.append(int(text))
                continue
            except (TypeError, ValueError):
                raise UserError(f"{source}: {where(k)}: expected integer milliseconds or an ISO 8601 time, "
                                f"found {text!r}") from None
        aware = value.tzinfo is not None
        if zone is None:
            zone = aware
        elif zone != aware:
            raise UserError(f"{source}: {where(k)}: times with and without a zone offset are mixed")
        parsed.append(value)
    if all(isinstance(v, int) for v in parsed):
        return pa.array(parsed, type=pa.int64())
    if any(isinstance(v, int) for v in parsed):
        k = next(i for i, v in enumerate(parsed) if isinstance(v, int))
        raise UserError(f"{source}: {where(k)}: integer milliseconds and ISO 8601 times are mixed")
    return pa.array(parsed, type=pa.timestamp("ms", tz="UTC") if zone else pa.timestamp("ms"))


def _csv_line_of(source, row):
    """(line number, header) of the data record `row` (0-based) of a CSV file."""
    with _open_text(source) as f:
        reader = csv.reader(f)
        header = next(reader)
        k = -1
        for record in reader:
            if not record:
                continue
            k += 1
            if k == row:
                return reader.line_num, header
    return None, header


def _open_text(source):
    stream = pa.input_stream(str(source.path), compression="detect")
    return io.TextIOWrapper(stream, encoding="utf-8", newline="")


def _first_line(e):
    return str(e).splitlines()[0] if str(e) else type(e).__name__


# ---- gathering per symbol -------------------------------------------------------------------

class Partition:
    """Rows of every symbol, in input order, held in memory up to a budget and spilled to Arrow
    files in a temporary directory beyond it, so a symbol's table can be had whole in any order."""

    def __init__(self, budget_bytes, only=None):
        self.budget = budget_bytes
        self.only = only
        self.memory: dict[str, list] = {}
        self.spilled: dict[str, list] = {}
        self.rows: dict[str, int] = {}
        self.held = 0
        self._tmp = None
        self._files = 0
        self.global_rows = []  # batches without a symbol (side tables that apply to every symbol)

    def add(self, batch):
        if batch.num_rows == 0:
            return
        if "symbol" not in batch.schema.names:
            self.global_rows.append(batch)
            return
        enc = batch.column("symbol").dictionary_encode()
        names = enc.dictionary.to_pylist()
        if len(names) == 1:
            self._keep(names[0], batch)
        else:
            codes = enc.indices.to_numpy(zero_copy_only=False)
            order = np.argsort(codes, kind="stable")
            cuts = np.concatenate(([0], np.cumsum(np.bincount(codes, minlength=len(names)))))
            taken = batch.take(pa.array(order))
            for k, name in enumerate(names):
                if cuts[k + 1] > cuts[k]:
                    self._keep(name, taken.slice(int(cuts[k]), int(cuts[k + 1] - cuts[k])))
        if self.held > self.budget:
            self._spill()

    def _keep(self, symbol, batch):
        if self.only is not None and symbol not in self.only:
            return
        self.memory.setdefault(symbol, []).append(batch)
        self.rows[symbol] = self.rows.get(symbol, 0) + batch.num_rows
        self.held += batch.nbytes

    def _spill(self):
        if self._tmp is None:
            self._tmp = tempfile.TemporaryDirectory(prefix="ostrel-features-")
        for symbol, batches in self.memory.items():
            table = _concat(batches)
            path = os.path.join(self._tmp.name, f"{self._files}.arrow")
            self._files += 1
            with pa.ipc.new_file(path, table.schema) as w:
                w.write_table(table)
            self.spilled.setdefault(symbol, []).append(path)
        self.memory = {}
        self.held = 0

    def symbols(self):
        """Every symbol held, in byte order of the name (the order frames are built in)."""
        return sorted(self.rows, key=lambda s: s.encode())

    def table(self, symbol):
        parts = [pa.ipc.open_file(pa.memory_map(p)).read_all() for p in self.spilled.get(symbol, ())]
        memory = self.memory.get(symbol, ())
        if memory:
            parts.append(_concat(memory))
        return _concat_tables(parts)

    def side_table(self, symbols):
        """The rows of `symbols` plus the rows that apply to every symbol, or None when there are none."""
        parts = [self.table(s) for s in symbols if s in self.rows]
        if self.global_rows:
            parts.append(_concat(self.global_rows))
        return _concat_tables(parts) if parts else None

    def close(self):
        if self._tmp is not None:
            self._tmp.cleanup()
            self._tmp = None


def _concat(batches):
    return _concat_tables([pa.Table.from_batches([b]) for b in batches])


def _concat_tables(tables):
    try:
        return pa.concat_tables(tables, promote_options="default")
    except (pa.ArrowInvalid, pa.ArrowTypeError) as e:
        raise UserError(f"the input files disagree on a column's type: {_first_line(e)}") from None
