"""The ostrel-features command line, run as a subprocess on small files."""

import json
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import market
from ostrel_feature_store import Features, FeatureStore

pa = pytest.importorskip("pyarrow")
pq = pytest.importorskip("pyarrow.parquet")

SYMBOLS = ("A", "B", "C")
DERIVS = ("funding_rate", "mark_price", "index_price", "futures_price", "open_interest", "long_size", "short_size",
          "taker_buy_volume", "taker_sell_volume", "long_liquidation", "short_liquidation")
FEED_FEATURES = [f for f in market.WIDE_FEATURES if f.get("field") != "no_such_output"]


def run(*args, stdin=None):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    return subprocess.run([sys.executable, "-m", "ostrel_feature_store", *map(str, args)], capture_output=True,
                          text=True, env=env, input=stdin, timeout=300)


def ok(*args, **kw):
    result = run(*args, **kw)
    assert result.returncode == 0, result.stderr
    return result


# ---- the market data of market.py as files ----------------------------------------------------

@pytest.fixture(scope="module")
def universe():
    return market.universe(SYMBOLS, n=90)


def candle_frame(universe):
    parts = []
    for sym, s in universe.items():
        c = np.array(s["candles"], dtype=float)
        df = pd.DataFrame({"symbol": sym, "ts": c[:, 0].astype(np.int64), "open": c[:, 1], "high": c[:, 2],
                           "low": c[:, 3], "close": c[:, 4], "volume": c[:, 5]})
        df["reference"] = [r[4] for r in s["reference"]]
        for name in DERIVS:
            df[name] = [d[name] for d in s["derivs"]]
        parts.append(df)
    return pd.concat(parts, ignore_index=True)


def side_frames(universe):
    books, trades, sections = [], [], []
    for sym, s in universe.items():
        for (ts, *_), book, step_trades, section in zip(s["candles"], s["books"], s["trades"], s["sections"]):
            for side, levels in (("bid", book["bids"]), ("ask", book["asks"])):
                books += [{"symbol": sym, "ts": ts, "side": side, "price": p, "size": q} for p, q in levels]
            trades += [{"symbol": sym, "ts": ts, **t} for t in step_trades]
            sections += [{"symbol": sym, "ts": ts, "timestamp": section["timestamp"], **m}
                         for m in section["members"]]
    return {"books": pd.DataFrame(books), "trades": pd.DataFrame(trades), "sections": pd.DataFrame(sections)}


def write(df, path):
    fmt = path.suffix
    if fmt == ".csv":
        df.to_csv(path, index=False)
    elif fmt == ".parquet":
        df.to_parquet(path, index=False)
    elif fmt == ".arrow":
        import pyarrow.feather as feather

        feather.write_feather(pa.Table.from_pandas(df, preserve_index=False), path)
    else:  # JSON Lines, every value at its full precision
        with open(path, "w") as f:
            for row in df.to_dict(orient="records"):
                f.write(json.dumps({k: v.item() if hasattr(v, "item") else v for k, v in row.items()}) + "\n")
    return path


@pytest.fixture(scope="module")
def files(universe, tmp_path_factory):
    """Candles and side tables in every input format, and a spec reading every feed."""
    root = tmp_path_factory.mktemp("inputs")
    candles, sides = candle_frame(universe), side_frames(universe)
    out = {}
    for ext in (".csv", ".parquet", ".arrow", ".jsonl"):
        out[ext] = {"candles": write(candles, root / f"candles{ext}"),
                    **{k: write(v, root / f"{k}{ext}") for k, v in sides.items()}}
    spec = market.spec(features=FEED_FEATURES, universe=SYMBOLS, labels=market.LABELS)
    out["spec"] = root / "spec.json"
    out["spec"].write_text(json.dumps(spec, indent=1))
    out["scaled"] = root / "scaled.json"
    out["scaled"].write_text(json.dumps({**spec, "scaling": "z_score", "window": 50}))
    return out


def side_args(paths):
    return ["--books", paths["books"], "--trades", paths["trades"], "--sections", paths["sections"]]


def assert_same_table(got, want):
    """Same schema and the same values, bit for bit, NaN matching NaN."""
    assert got.schema == want.schema
    for name, a, b in zip(got.column_names, got.columns, want.columns):
        a, b = a.to_numpy(), b.to_numpy()
        if a.dtype.kind == "f":
            assert np.array_equal(a.view(np.int64), b.view(np.int64)) or np.array_equal(a, b, equal_nan=True), name
        else:
            assert a.tolist() == b.tolist(), name


def command_text(spec_path, universe, fmt):
    store = FeatureStore(Path(spec_path).read_text())
    return store.command(json.dumps({"cmd": "build_batch", "data": universe, "format": fmt}))


# ---- build: every format ----------------------------------------------------------------------

TEXT_CASES = [  # (input format, output format, spec, extra arguments)
    (".csv", "csv", "spec", []),
    (".parquet", "json", "spec", []),
    (".arrow", "csv", "spec", []),
    (".jsonl", "json", "spec", []),
    (".csv", "json", "scaled", []),
    # A tiny memory budget: input spilled to temporary files, one symbol per build, texts joined.
    (".csv", "csv", "spec", ["--memory", "0.01"]),
    (".parquet", "json", "spec", ["--memory", "0.01", "--threads", "1"]),
]


@pytest.mark.parametrize("ext,fmt,spec,extra", TEXT_CASES)
def test_text_output_is_the_command_interface_text(files, universe, tmp_path, ext, fmt, spec, extra):
    paths = files[ext]
    out = tmp_path / f"frame.{fmt}"
    ok("build", files[spec], paths["candles"], *side_args(paths), "-o", out, "--quiet", *extra)
    assert out.read_text() == command_text(files[spec], universe, fmt)


TABLE_CASES = [  # (input format, output format, spec, extra arguments)
    (".csv", "parquet", "spec", []),
    (".jsonl", "parquet", "spec", ["--memory", "0.01"]),
    (".parquet", "arrow", "spec", []),
    (".arrow", "arrow", "spec", ["--memory", "0.01"]),
    (".csv", "parquet", "scaled", ["--memory", "0.01"]),
]


@pytest.mark.parametrize("ext,fmt,spec,extra", TABLE_CASES)
def test_table_output_is_the_columnar_frame(files, universe, tmp_path, ext, fmt, spec, extra):
    paths = files[ext]
    out = tmp_path / f"frame.{fmt}"
    ok("build", files[spec], paths["candles"], *side_args(paths), "-o", out, "--quiet", *extra)
    got = pq.read_table(out) if fmt == "parquet" else pa.ipc.open_file(str(out)).read_all()
    sides = side_frames(universe)
    want = Features(files[spec].read_text()).build(candle_frame(universe), output="arrow", **sides)
    assert got.column_names[:2] == ["symbol", "ts"]
    assert_same_table(got, want)


def test_several_files_are_one_universe(files, universe, tmp_path):
    """A directory of per-symbol files without a symbol column, a glob and a list of files, with
    renamed time and symbol columns, all give the frame of the one long file."""
    candles = candle_frame(universe)
    per_symbol = tmp_path / "per_symbol"
    per_symbol.mkdir()
    for sym, df in candles.groupby("symbol"):
        write(df.drop(columns="symbol"), per_symbol / f"{sym}.csv")
    renamed = tmp_path / "renamed"
    renamed.mkdir()
    for k, (sym, df) in enumerate(candles.groupby("symbol")):
        write(df.rename(columns={"ts": "time", "symbol": "ticker"}), renamed / f"part{k}.parquet")
    want = command_text(files["spec"], universe, "csv")
    cases = [
        [per_symbol],
        [str(per_symbol / "*.csv")],
        sorted(per_symbol.glob("*.csv")),
        [renamed, "--ts-column", "time", "--symbol-column", "ticker"],
    ]
    for k, inputs in enumerate(cases):
        out = tmp_path / f"out{k}.csv"
        ok("build", files["spec"], *inputs, *side_args(files[".csv"]), "-o", out, "--quiet")
        assert out.read_text() == want, inputs


def test_a_single_file_without_symbols_and_datetime_stamps(tmp_path):
    """One unnamed series takes --symbol (or the spec's first universe member); ISO times become
    the frame's datetime column in Parquet and milliseconds in CSV."""
    series = market.series(seed=3, n=40)
    df = pd.DataFrame(series["candles"], columns=["ts", "open", "high", "low", "close", "volume"])
    df["ts"] = pd.to_datetime(df["ts"], unit="ms", utc=True).dt.strftime("%Y-%m-%dT%H:%M:%SZ")
    path = write(df, tmp_path / "one.csv")
    spec = tmp_path / "spec.json"
    spec.write_text(json.dumps({"universe": ["FIRST"], "features": [{"kind": "indicator", "name": "Ema",
                                                                        "params": [5]}]}))
    text = ok("build", spec, path, "-o", "-", "--format", "csv", "--symbol", "X").stdout
    store = FeatureStore(spec.read_text())
    assert text == store.command(json.dumps({"cmd": "build_batch", "format": "csv",
                                             "data": {"X": series["candles"]}}))
    ok("build", spec, path, "-o", tmp_path / "one.parquet", "--quiet")
    table = pq.read_table(tmp_path / "one.parquet")
    assert set(table.column("symbol").to_pylist()) == {"FIRST"}
    assert str(table.schema.field("ts").type) == "timestamp[ms, tz=UTC]"
    assert table.column("ts").cast(pa.int64()).to_pylist() == [c[0] for c in series["candles"]]


def test_only_the_data_goes_to_standard_output(files, universe):
    paths = files[".csv"]
    result = ok("build", files["spec"], paths["candles"], *side_args(paths), "-o", "-", "--format", "json",
                "--progress")
    assert result.stdout == command_text(files["spec"], universe, "json")
    # The progress bar and the summary go to standard error.
    assert "symbols" in result.stderr and "candles" in result.stderr
    assert result.stderr.rstrip().splitlines()[-1].startswith("ostrel-features: ")
    quiet = ok("build", files["spec"], paths["candles"], *side_args(paths), "-o", "-", "--format", "csv", "--quiet")
    assert quiet.stderr == ""


# ---- errors -----------------------------------------------------------------------------------

CANDLES_CSV = "ts,open,high,low,close,volume\n1,1,2,0.5,1.5,10\n2,1,2,0.5,1.5,10\n"
SPEC = {"universe": ["A"], "features": [{"kind": "indicator", "name": "Sma", "params": [2]}]}

ERRORS = [  # (spec text, {file name: content}, arguments after SPEC, expected message after "error: ")
    (SPEC, {"c.csv": "ts,open,high,low,close,volume\n1,1,2,0.5,1.5,10\n2,1,2,0.5,1.5,10,7\n"}, ["c.csv"],
     "c.csv: line 3: expected 6 fields, found 7"),
    (SPEC, {"c.csv": "ts,open,high,low,close,volume\n1,1,2,0.5,1.5,10\n2,1,2,0.5,abc,10\n"}, ["c.csv"],
     "c.csv: line 3, column 5 (close): not a number: 'abc'"),
    (SPEC, {"c.csv": "ts,open,high,low,close,volume\n1,1,2,0.5,,10\n"}, ["c.csv"],
     "c.csv: line 2, column 5 (close): missing value"),
    (SPEC, {"c.csv": "ts,open,high,low,close\n1,1,2,0.5,1.5\n"}, ["c.csv"],
     "c.csv: missing column 'volume'; the file has: ts, open, high, low, close"),
    (SPEC, {"c.jsonl": '{"ts":1,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10}\n{"ts":2,"open":1,\n'},
     ["c.jsonl"], "c.jsonl: line 2, column 18: not JSON: Expecting property name enclosed in double quotes"),
    (SPEC, {"c.jsonl": '{"ts":1,"open":1,"high":2,"low":0.5,"close":"1.5","volume":10}\n'}, ["c.jsonl"],
     "c.jsonl: line 1, field 'close': expected a number, found \"1.5\""),
    (SPEC, {"c.parquet": "not parquet"}, ["c.parquet"], None),  # message checked by prefix below
    (SPEC, {}, ["missing.csv"], "missing.csv: no such file"),
    (SPEC, {"c.txt": CANDLES_CSV}, ["c.txt"],
     "c.txt: cannot tell the file format from its name: use --input-format (csv, parquet, arrow or jsonl)"),
    (SPEC, {"c.csv": CANDLES_CSV, "b.csv": "ts,side,price,size\n1,bid,1,1\n2,buy,1,1\n"},
     ["c.csv", "--books", "b.csv"], "b.csv: line 3, column 2 (side): expected 'bid' or 'ask', found 'buy'"),
    ('{"universe": ["A"],\n "features": [{"kind": "indicator", "name": "NoSuchThing"}]}', {"c.csv": CANDLES_CSV},
     ["c.csv"], "spec.json: line 2, column 45: unknown indicator: NoSuchThing: unknown indicator type: NoSuchThing"),
    ('{"universe": ["A"],\n "features": [}', {"c.csv": CANDLES_CSV}, ["c.csv"],
     "spec.json: line 2, column 15: parse: expected value"),
    ({"universe": ["A"], "features": [{"kind": "indicator", "name": "Vpin", "params": [5, 4]}]},
     {"c.csv": CANDLES_CSV}, ["c.csv"], "Vpin needs the trades feed, which this build does not "
                                        "supply"),
    (SPEC, {"c.csv": CANDLES_CSV}, ["c.csv", "-o", "frame.xlsx"],
     "frame.xlsx: cannot tell the output format from its name: use --format (parquet, arrow, csv or json)"),
]


@pytest.mark.parametrize("spec,inputs,args,message", ERRORS)
def test_errors_name_the_file_line_and_column(tmp_path, spec, inputs, args, message):
    (tmp_path / "spec.json").write_text(spec if isinstance(spec, str) else json.dumps(spec))
    for name, content in inputs.items():
        (tmp_path / name).write_text(content)
    if "-o" not in args:
        args = [*args, "-o", "frame.csv"]
    cwd = os.getcwd()
    os.chdir(tmp_path)
    try:
        result = run("build", "spec.json", *args)
    finally:
        os.chdir(cwd)
    assert result.returncode == 1
    assert result.stdout == ""
    assert "Traceback" not in result.stderr
    if message is None:
        assert result.stderr.startswith("ostrel-features: error: c.parquet: not a readable Parquet file (")
    else:
        assert result.stderr == f"ostrel-features: error: {message}\n"


def test_usage_errors_exit_with_2(tmp_path):
    result = run("build", "spec.json")
    assert result.returncode == 2 and "Traceback" not in result.stderr
    assert "required" in result.stderr


# ---- indicators ------------------------------------------------------------------------------

def test_indicators_lists_the_whole_catalogue():
    listing = ok("indicators").stdout.splitlines()
    assert listing[0].split() == ["NAME", "FAMILY", "PARAMETERS", "INPUT", "WARM-UP", "OUTPUTS"]
    names = [line.split()[0] for line in listing[1:]]
    assert len(names) == 497 and len(set(names)) == 497
    entries = json.loads(ok("indicators", "--json").stdout)
    assert [e["name"] for e in entries] == names
    bands = json.loads(ok("indicators", "--family", "bands", "--json").stdout)
    assert {e["family"] for e in bands} == {"bands"} and "BollingerBands" in [e["name"] for e in bands]


@pytest.mark.parametrize("name,expected", [
    ("BollingerBands", ["family       bands", "0. N: count", "1. k: float", "input        Close",
                        "outputs      upper (the primary value), middle, lower, stddev", "warm-up      N",
                        "aliases      Bollinger"]),
    ("Apo", ["APO fast period must be strictly less than slow (InvalidPeriod)"]),
    ("Vpin", ["feeds        needs the trades feed", "VPIN bucket_volume must be finite and positive"]),
    ("macd", ["MacdIndicator", "(alias of MacdIndicator)"]),
])
def test_indicators_shows_one_in_full(name, expected):
    text = ok("indicators", name).stdout
    for line in expected:
        assert line in text


def test_indicators_unknown_name_suggests():
    result = run("indicators", "Bolinger")
    assert result.returncode == 1
    assert result.stderr.startswith("ostrel-features: error: unknown indicator 'Bolinger'; did you mean Bollinger")


# ---- plot ------------------------------------------------------------------------------------

def test_plot_writes_a_png(files, tmp_path):
    pytest.importorskip("matplotlib")
    paths = files[".parquet"]
    out = tmp_path / "chart.png"
    ok("plot", files["spec"], paths["candles"], *side_args(paths), "--symbol", "B", "-o", out, "--last", "50")
    assert out.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    missing = run("plot", files["spec"], paths["candles"], "--symbol", "Z", "-o", out)
    assert missing.returncode == 1
    assert missing.stderr == "ostrel-features: error: symbol 'Z' is not in the input (found: no rows)\n"
