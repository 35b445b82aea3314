"""docs/indicators.md is the generator's output over the catalogue: it never drifts."""

import importlib.util
from pathlib import Path

from ostrel_feature_store._indicators import _notes, catalogue

ROOT = Path(__file__).resolve().parents[2]


def generator():
    spec = importlib.util.spec_from_file_location("gen_indicator_docs", ROOT / "tools" / "gen_indicator_docs.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_the_committed_reference_is_the_generated_one():
    text = generator().render()
    assert (ROOT / "docs" / "indicators.md").read_text(encoding="utf-8") == text, \
        "docs/indicators.md is out of date: run PYTHONPATH=build/python python tools/gen_indicator_docs.py"


def test_every_name_has_its_row_and_its_facts():
    text = (ROOT / "docs" / "indicators.md").read_text(encoding="utf-8")
    table = catalogue()
    assert len(table) == 497
    for name, e in table.items():
        if e.alias_of:
            assert f"(alias `{name}`)" in text
        else:
            assert f"| `{name}`" in text
    # Notes cover every indicator, name for name, and their parameter names fit the kinds.
    indicators = [e for e in table.values() if not e.alias_of]
    assert sorted(_notes()) == sorted(e.name for e in indicators)
    assert all(len(e.param_names) in (0, len(e.kinds)) for e in indicators)
    assert sum(bool(e.warmup) for e in indicators) > 450
