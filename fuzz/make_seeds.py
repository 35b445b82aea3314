"""Writes the fuzz targets' seed corpora and dictionaries from the tests and the catalogue.

    python3 fuzz/make_seeds.py OUT_DIR

OUT_DIR/seeds/{commands,documents,indicators}/ and OUT_DIR/dict/{commands,documents,indicators}.dict.
Seeds: every command, spec and document written as a literal in the C++ and Python tests, in the
input forms of the targets (fuzz/fuzz_*.cpp); for the indicators, each accepted name with the
valid parameters the C++ tests use, over a short stream with every feed.
"""

from __future__ import annotations

import ast
import json
import random
import re
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

KEYS = """cmd version push push_batch build build_batch labels reset set_spec symbol candle candles feeds data
spec format universe timeframe features labels window output scaling warmup kind name params field metric
horizon log up down indicator price microstructure forward_return triple_barrier json csv arrow parquet
z_score min_max nan skip open high low close volume ts reference deriv derivs orderbook books trades
cross_section sections bids asks size side buy sell timestamp funding_rate mark_price index_price
futures_price open_interest long_size short_size taker_buy_volume taker_sell_volume long_liquidation
short_liquidation members change new_high new_low""".split()

JSON_TOKENS = ["true", "false", "null", "{}", "[]", '""', "\\u0000", "\\ud800", "\\udc00", "\\ud83d\\ude00",
               "1e308", "1e309", "-0", "-0.0", "0.1", "1.5", "2.5e-8", "9223372036854775807",
               "9223372036854775808", "-9223372036854775808", "18446744073709551615", "18446744073709551616",
               "16777216", "16777217", "4294967295", "2147483648", "1e-20", ",", ":", "[[", "{\"", "\\n"]


def catalogue():
    """(names in catalogue order, aliases, output names) read from catalogue.inc."""
    text = (ROOT / "indicators/core/catalogue.inc").read_text()
    rows = re.findall(r'^OSTREL_ROW\((\w+), "[^"]*", \w+, \w+, "([^"]*)"', text, re.M)
    aliases = re.findall(r"^OSTREL_ALIAS\((\w+), (\w+)\)", text, re.M)
    names = sorted(name for name, _ in rows)
    outputs = sorted({o for _, outs in rows for o in outs.split(",") if o})
    return names, [a for a, _ in aliases], outputs


def cpp_literals():
    """Raw-string JSON literals of the C++ store tests."""
    out = []
    for path in sorted((ROOT / "tests/cpp/store").glob("*.cpp")):
        for lit in re.findall(r'R"\((.*?)\)"', path.read_text(), re.S):
            try:
                out.append(json.loads(lit))
            except ValueError:
                out.append(lit)  # malformed on purpose: keep the text
    return out


def python_literals():
    """Dict literals of the Python tests that are commands, specs or documents."""
    out = []
    for path in sorted((ROOT / "tests/python").glob("*.py")):
        tree = ast.parse(path.read_text())
        for node in ast.walk(tree):
            if isinstance(node, (ast.Dict, ast.List)):
                try:
                    value = ast.literal_eval(node)
                except (ValueError, SyntaxError, TypeError, RecursionError):
                    continue
                out.append(value)
            elif isinstance(node, ast.Constant) and isinstance(node.value, str) and node.value[:1] in "{[":
                try:
                    out.append(json.loads(node.value))
                except ValueError:
                    out.append(node.value)
    return out


def dumps(value):
    return value if isinstance(value, str) else json.dumps(value, separators=(",", ":"), allow_nan=False)


def is_spec(v):
    return isinstance(v, dict) and "universe" in v and "features" in v


def is_command(v):
    return isinstance(v, dict) and isinstance(v.get("cmd"), str)


def documents_of(values):
    """(reading selector, text) pairs for the documents target."""
    docs = []

    def add(selector, value):
        try:
            text = dumps(value)
        except ValueError:
            return  # NaN in a Python literal: not JSON
        if len(text) <= 4096:  # long market data adds nothing a short document does not
            docs.append((selector, text))

    for v in values:
        if isinstance(v, str):
            add(7, v)
            continue
        if is_spec(v):
            add(0, v)
            add(1, v)
        if is_command(v):
            add(7, v)
            for key, selector in (("candle", 2), ("candles", 3), ("feeds", 4), ("data", 6), ("spec", 1)):
                if key in v:
                    add(selector, v[key])
            if isinstance(v.get("data"), dict):
                for doc in v["data"].values():
                    add(5, doc)
        if isinstance(v, list) and len(v) == 6 and all(isinstance(x, (int, float)) for x in v):
            add(2, v)
    return docs


def command_sessions(values):
    """Inputs of the commands target: a spec line, then commands."""
    specs = []
    commands = []
    for v in values:
        try:
            if is_spec(v):
                specs.append(dumps(v))
            elif is_command(v):
                commands.append(dumps(v))
            elif isinstance(v, str) and v.startswith("{\"cmd\""):
                commands.append(v)
        except ValueError:
            pass
    specs = list(dict.fromkeys(specs))
    commands = [c for c in dict.fromkeys(commands) if "\n" not in c]
    builds = ['{"cmd":"build"}', '{"cmd":"labels"}', '{"cmd":"build","format":"csv"}']
    sessions = []
    # The commands in small groups after the default spec (an empty first line), then a build.
    for i in range(0, len(commands), 6):
        sessions.append("\n".join(["x"] + commands[i:i + 6] + builds[:1]))
    # Each spec over pushed candles with every feed, then each kind of build.
    rng = random.Random(7)
    for k, spec in enumerate(specs[:40]):
        lines = [spec]
        close = 100.0
        for i in range(6):
            close = round(close + rng.uniform(-1, 1), 2)
            candle = [1700000000000 + i * 3600000, close, close + 0.5, close - 0.5, close, 10 + i]
            feeds = {"reference": close / 2, "deriv": deriv(close), "orderbook": book(close),
                     "trades": [{"price": close, "size": 1, "side": "buy"}],
                     "cross_section": {"members": [{"change": 0.01, "volume": 5, "new_high": True}]}}
            lines.append(json.dumps({"cmd": "push", "symbol": "AB"[i % 2], "candle": candle, "feeds": feeds},
                                    separators=(",", ":")))
        lines += builds + [commands[k % len(commands)] if commands else '{"cmd":"version"}', '{"cmd":"reset"}']
        sessions.append("\n".join(lines))
    return sessions


def deriv(close):
    return {"funding_rate": 0.0001, "mark_price": close, "index_price": close, "futures_price": close,
            "open_interest": 1000, "long_size": 10, "short_size": 9, "taker_buy_volume": 5,
            "taker_sell_volume": 4, "long_liquidation": 0, "short_liquidation": 1}


def book(close):
    return {"bids": [[round(close - 0.1, 2), 2], [round(close - 0.2, 2), 3]], "asks": [[round(close + 0.1, 2), 2]]}


def trial_params():
    """(name, params) of tests/cpp/support/trial_params.hpp."""
    text = (ROOT / "tests/cpp/support/trial_params.hpp").read_text()
    out = []
    for name, params in re.findall(r'\{"(\w+)", \{([^}]*)\}\}', text):
        out.append((name, [float(p) for p in params.split(",") if p.strip()]))
    return out


def indicator_seed(index, params, rng):
    """The byte form fuzz_indicators.cpp decodes: name, parameters as raw doubles, chunking, feeds,
    then steps of gap, move, open, close, spread, shape, volume and one byte per feed."""
    out = bytearray(struct.pack("<H", index))
    out.append(len(params))
    for p in params:
        out.append(4)
        out += struct.pack("<d", p)
    out.append(rng.randrange(256))  # where the series is cut in two, and which outputs are kept
    out.append(31)                  # every feed
    for _ in range(48):
        out += bytes([0, rng.randrange(110, 140), rng.randrange(100, 140), rng.randrange(100, 140),
                      rng.randrange(0, 60), 10, rng.randrange(20, 200)])
        out += bytes(rng.randrange(16, 240) for _ in range(24))
    return bytes(out)


def snapshot_bodies():
    """Bodies of stream snapshots (after the header fuzz_documents.cpp writes): symbols, each with
    steps of candle, feed bits and the feeds the bits name."""
    u64, i64, f64 = (lambda v: struct.pack("<Q", v)), (lambda v: struct.pack("<q", v)), (lambda v: struct.pack("<d", v))

    def text(b):
        return u64(len(b)) + b

    def step(t, bits):
        out = i64(t) + b"".join(f64(v) for v in (100.0, 101.0, 99.0, 100.5, 10.0)) + bytes([bits])
        if bits & 1:
            out += f64(50.0)
        if bits & 2:
            out += i64(t) + b"".join(f64(v) for v in (0.0001, 100.0, 100.0, 100.0, 10, 1, 2, 3, 4, 0, 0))
        if bits & 4:
            out += u64(2) + f64(100.0) + f64(1.0) + f64(99.0) + f64(2.0) + u64(1) + f64(101.0) + f64(1.0)
        if bits & 8:
            out += u64(1) + f64(100.5) + f64(2.0) + bytes([1]) + i64(t)
        if bits & 16:
            out += i64(t) + u64(1) + f64(0.01) + f64(5.0) + bytes([1])
        return out

    bodies = [u64(0)]
    for bits in (0, 1, 31):
        steps = b"".join(step(t, bits) for t in range(3))
        bodies.append(u64(1) + text(b"A") + u64(3) + text(steps))
    bodies.append(u64(2) + text(b"B") + u64(1) + text(step(5, 31)) + text(b"A") + u64(2) + text(step(1, 4) + step(2, 4)))
    return bodies


def dictionary(tokens):
    lines = []
    for i, t in enumerate(dict.fromkeys(tokens)):
        data = t if isinstance(t, bytes) else t.encode(errors="surrogatepass")
        escaped = "".join(chr(b) if 32 <= b < 127 and b not in (34, 92) else f"\\x{b:02x}" for b in data)
        lines.append(f'k{i}="{escaped}"')
    return "\n".join(lines) + "\n"


def write(directory, items):
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        old.unlink()
    for i, item in enumerate(items):
        (directory / f"seed{i:04d}").write_bytes(item if isinstance(item, bytes) else item.encode(errors="surrogatepass"))


def main(out):
    names, aliases, outputs = catalogue()
    values = cpp_literals() + python_literals()

    sessions = command_sessions(values)
    docs = documents_of(values)
    rng = random.Random(11)
    accepted = names + aliases
    seeds = [indicator_seed(accepted.index(name), params, rng) for name, params in trial_params() if name in accepted]

    write(out / "seeds/commands", sessions)
    documents = [bytes([s]) + t.encode(errors="surrogatepass") for s, t in docs]
    documents += [bytes([8]) + body for body in snapshot_bodies()]
    write(out / "seeds/documents", list(dict.fromkeys(documents)))
    write(out / "seeds/indicators", seeds)

    words = KEYS + names + aliases + outputs
    quoted = [f'"{w}"' for w in words] + [f'"{w}":' for w in KEYS]
    (out / "dict").mkdir(parents=True, exist_ok=True)
    (out / "dict/commands.dict").write_text(dictionary(quoted + JSON_TOKENS))
    (out / "dict/documents.dict").write_text(dictionary(quoted + JSON_TOKENS))
    extremes = [struct.pack("<d", v) for v in (0.0, 1.0, 2.0, 16777216.0, 16777217.0, 4294967296.0, 1e300,
                                                float("inf"), float("-inf"), float("nan"), 1e-20, -1.0)]
    (out / "dict/indicators.dict").write_text(dictionary(extremes))
    print(f"seeds: {len(sessions)} command sessions, {len(docs)} documents, {len(seeds)} indicator streams")


if __name__ == "__main__":
    main(Path(sys.argv[1]))
