"""Output of the command line. CSV and JSON frames are the command interface's own texts (a
"build_batch" per chunk of symbols, joined into one frame); Parquet and Arrow IPC carry the
columnar API's full doubles, written chunk by chunk."""

from __future__ import annotations

import json
import shutil
import tempfile

import numpy as np
import pyarrow as pa

from ._cli_errors import UserError

TEXT_FORMATS = ("csv", "json")
TABLE_FORMATS = ("parquet", "arrow")
OUTPUT_SUFFIXES = {".csv": "csv", ".json": "json", ".parquet": "parquet", ".pq": "parquet", ".arrow": "arrow",
                   ".feather": "arrow", ".ipc": "arrow"}


# ---- CSV and JSON through the command interface ---------------------------------------------

def build_text(store, fmt, batches) -> str:
    """The frame text of a "build_batch" over `batches` (the columnar API's per-symbol data)."""
    docs = ",".join(json.dumps(b.symbol) + ":" + _series_doc(b) for b in batches)
    command = '{"cmd":"build_batch","format":' + json.dumps(fmt) + ',"data":{' + docs + "}}"
    try:
        return store.command(command)
    except ValueError as e:
        raise UserError(str(e)) from None


def _finite(symbol, ts, name, values):
    bad = ~np.isfinite(values)
    if bad.any():
        k = int(np.flatnonzero(bad)[0])
        at = f" at ts {int(ts[k])}" if ts is not None and k < len(ts) else ""
        raise UserError(f"symbol {symbol!r}: {name} is missing or not finite{at}; CSV and JSON output pass every "
                        f"input value as a JSON number: fill it, or write Parquet or Arrow, which keep it as NaN")


def _series_doc(b) -> str:
    """One symbol as the command interface's SeriesDoc, values as their shortest exact texts."""
    c = b.columns
    ts = c["ts"]
    names = ("open", "high", "low", "close", "volume")
    for name in names:
        _finite(b.symbol, ts, name, c[name])
    candles = list(zip(ts.tolist(), *(c[n].tolist() for n in names)))
    doc = {"candles": candles}
    if b.reference is not None:
        _finite(b.symbol, ts, "reference", b.reference)
        doc["reference"] = [[t, r, r, r, r, 0] for t, r in zip(ts.tolist(), b.reference.tolist())]
    if b.derivs is not None:
        from ._columnar import DERIV_COLUMNS

        for name, values in zip(DERIV_COLUMNS, b.derivs[:11]):
            _finite(b.symbol, ts, name, values)
        doc["derivs"] = [list(row) for row in zip(*(a.tolist() for a in b.derivs[:11]), b.derivs[11].tolist())]
    if b.books is not None:
        bid_off, bid_price, bid_size, ask_off, ask_price, ask_size = b.books
        for name, values in (("books price", bid_price), ("books size", bid_size), ("books price", ask_price),
                             ("books size", ask_size)):
            _finite(b.symbol, None, name, values)
        bids = _levels(bid_off, bid_price, bid_size)
        asks = _levels(ask_off, ask_price, ask_size)
        doc["books"] = [[bl, al] for bl, al in zip(bids, asks)]
    if b.trades is not None:
        off, price, size, buy, stamp = b.trades
        _finite(b.symbol, None, "trades price", price)
        _finite(b.symbol, None, "trades size", size)
        prints = [[p, s, "buy" if u else "sell", t]
                  for p, s, u, t in zip(price.tolist(), size.tolist(), buy.tolist(), stamp.tolist())]
        offsets = off.tolist()
        doc["trades"] = [prints[offsets[i]:offsets[i + 1]] for i in range(len(offsets) - 1)]
    if b.sections is not None:
        off, stamps, change, volume, high, low = b.sections
        _finite(b.symbol, None, "sections change", change)
        _finite(b.symbol, None, "sections volume", volume)
        members = [[ch, v, bool(h), bool(lo)]
                   for ch, v, h, lo in zip(change.tolist(), volume.tolist(), high.tolist(), low.tolist())]
        offsets = off.tolist()
        doc["sections"] = [[members[offsets[i]:offsets[i + 1]], t] for i, t in enumerate(stamps.tolist())]
    return json.dumps(doc, separators=(",", ":"), allow_nan=False)


def _levels(offsets, price, size):
    levels = [[p, s] for p, s in zip(price.tolist(), size.tolist())]
    offsets = offsets.tolist()
    return [levels[offsets[i]:offsets[i + 1]] for i in range(len(offsets) - 1)]


def _array_end(text, start):
    """Index just past the JSON array opening at text[start], skipping over strings."""
    depth, i, n = 0, start, len(text)
    while i < n:
        ch = text[i]
        if ch == '"':
            i += 1
            while text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif ch == "[":
            depth += 1
        elif ch == "]":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    raise ValueError("unterminated array in a frame text")


class JsonFrameWriter:
    """Joins the JSON frames of successive chunks into one frame: the index entries go out as they
    come, the data rows wait in a temporary file until the index is complete."""

    def __init__(self, stream):
        self.stream = stream
        self.spool = tempfile.TemporaryFile(mode="w+", encoding="utf-8")
        self.rows = 0
        self.started = False
        self.any_index = self.any_data = False

    def add(self, text):
        prefix = '{"columns":'
        assert text.startswith(prefix)
        columns_end = _array_end(text, len(prefix))
        index_start = columns_end + len(',"index":')
        index_end = _array_end(text, index_start)
        data_start = index_end + len(',"data":')
        data_end = _array_end(text, data_start)
        rows = int(text[data_end + len(',"rows":'):-1])
        if not self.started:
            self.stream.write(text[:index_start] + "[")
            self.started = True
        index = text[index_start + 1:index_end - 1]
        data = text[data_start + 1:data_end - 1]
        if index:
            self.stream.write(("," if self.any_index else "") + index)
            self.any_index = True
        if data:
            self.spool.write(("," if self.any_data else "") + data)
            self.any_data = True
        self.rows += rows
        return rows

    def close(self):
        self.stream.write('],"data":[')
        self.spool.seek(0)
        shutil.copyfileobj(self.spool, self.stream)
        self.spool.close()
        self.stream.write('],"rows":' + str(self.rows) + "}")


class CsvFrameWriter:
    """Joins the CSV frames of successive chunks: the header line once, then every chunk's rows."""

    def __init__(self, stream):
        self.stream = stream
        self.header = None
        self.rows = 0

    def add(self, text):
        if self.header is None:
            self.header = text[:_csv_header_end(text)]
            self.stream.write(text)
            body = text[len(self.header):]
        else:
            assert text.startswith(self.header)
            body = text[len(self.header):]
            self.stream.write(body)
        rows = _csv_records(body)
        self.rows += rows
        return rows

    def close(self):
        pass


def _csv_header_end(text):
    quoted = False
    for i, ch in enumerate(text):
        if ch == '"':
            quoted = not quoted
        elif ch == "\n" and not quoted:
            return i + 1
    return len(text)


def _csv_records(body):
    if '"' not in body:
        return body.count("\n")
    count, quoted = 0, False
    for ch in body:
        if ch == '"':
            quoted = not quoted
        elif ch == "\n" and not quoted:
            count += 1
    return count


# ---- Parquet and Arrow IPC ------------------------------------------------------------------

class TableFrameWriter:
    """Writes the columnar API's Arrow frames chunk by chunk into one Parquet or Arrow IPC file."""

    def __init__(self, sink, fmt, columns):
        self.sink = sink
        self.fmt = fmt
        self.columns = columns
        self.writer = None
        self.schema = None
        self.rows = 0

    def add(self, table):
        if self.writer is None:
            self._open(table.schema)
        elif table.schema != self.schema:
            if table.num_rows == 0:
                return 0
            try:
                table = table.cast(self.schema)
            except (pa.ArrowInvalid, pa.ArrowTypeError, ValueError):
                raise UserError(f"symbols disagree on the type of their time stamps ({self.schema.field('ts').type} "
                                f"and {table.schema.field('ts').type}): give every input file the same ts form") \
                    from None
        self.writer.write_table(table)
        self.rows += table.num_rows
        return table.num_rows

    def _open(self, schema):
        self.schema = schema
        if self.fmt == "parquet":
            import pyarrow.parquet as pq

            self.writer = pq.ParquetWriter(self.sink, schema)
        else:
            self.writer = pa.ipc.new_file(self.sink, schema)

    def close(self):
        if self.writer is None:
            fields = [pa.field("symbol", pa.string()), pa.field("ts", pa.int64())]
            fields += [pa.field(c, pa.float64()) for c in self.columns]
            schema = pa.schema(fields)
            self._open(schema)
            self.writer.write_table(schema.empty_table())
        self.writer.close()
