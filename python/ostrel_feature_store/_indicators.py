"""The indicator catalogue as records: the native table (names, parameter kinds, input, feeds,
outputs, aliases) joined with the notes shipped beside it (parameter names, a one-line rule,
warm-up, construction checks)."""

from __future__ import annotations

import json
from dataclasses import dataclass, field
from functools import lru_cache
from importlib import resources

from ._ostrel_feature_store import _catalogue

# Family folders in reading order, with their titles.
FAMILIES = {
    "moving_averages": "Moving averages",
    "momentum": "Momentum oscillators",
    "bands": "Bands, channels and stops",
    "volatility": "Volatility estimators",
    "statistics": "Rolling statistics",
    "risk": "Risk and performance ratios",
    "pairs": "Pairs and cross-asset statistics",
    "microstructure": "Microstructure, derivatives and breadth",
    "profile": "Market and volume profile",
    "candlestick": "Candlestick patterns",
    "sequential": "Sequential counts",
    "cycles": "Cycle and filter indicators",
    "trend": "Directional movement and trend",
    "volume": "Volume and money flow",
    "patterns": "Chart and harmonic patterns",
    "transforms": "Price transforms and calendar returns",
}

# What each input kind reads of a step.
INPUTS = {
    "Close": "the candle close",
    "Candle": "the whole candle",
    "Pair": "the close and the reference close",
    "Derivatives": "the derivatives tick",
    "Trades": "the step's trade prints",
    "OrderBook": "the order book",
    "CrossSection": "the cross-section of the market",
    "Microstructure": "trade prints and the order book",
}

KIND_TEXT = {"count": "a positive whole number", "float": "any finite number",
             "int32": "a signed 32-bit whole number", "uint32": "an unsigned 32-bit whole number"}


@dataclass(frozen=True)
class Indicator:
    name: str
    family: str
    kinds: tuple[str, ...]
    input: str
    feeds: str  # "none", "reference", "derivs", "books", "trades", "trades and books", "sections"
    outputs: tuple[str, ...]
    alias_of: str | None = None
    param_names: tuple[str, ...] = ()
    summary: str = ""
    warmup: str = ""
    checks: tuple[tuple[str, str], ...] = ()
    aliases: tuple[str, ...] = field(default=())

    @property
    def parameters(self) -> list[tuple[str, str]]:
        """(name, kind) per parameter position; the name is `p0`, `p1` ... where none is recorded."""
        names = self.param_names if len(self.param_names) == len(self.kinds) else ()
        return [(names[k] if names else f"p{k}", kind) for k, kind in enumerate(self.kinds)]

    def parameter_text(self) -> str:
        return ", ".join(f"{n} ({k})" for n, k in self.parameters) or "none"

    def to_dict(self) -> dict:
        return {
            "name": self.name, "family": self.family,
            "parameters": [{"name": n, "kind": k} for n, k in self.parameters],
            "input": self.input, "feeds": self.feeds, "outputs": list(self.outputs),
            "warmup": self.warmup or None, "checks": [{"text": t, "error": v} for t, v in self.checks],
            "summary": self.summary or None, "alias_of": self.alias_of, "aliases": list(self.aliases),
        }


@lru_cache(maxsize=1)
def _notes() -> dict:
    text = resources.files(__package__).joinpath("catalogue_notes.json").read_text(encoding="utf-8")
    return json.loads(text)


@lru_cache(maxsize=1)
def catalogue() -> dict[str, Indicator]:
    """Every accepted name, aliases included, in name order."""
    notes = _notes()
    rows = _catalogue()
    aliases: dict[str, list[str]] = {}
    for name, *_, target in rows:
        if target:
            aliases.setdefault(target, []).append(name)
    out = {}
    for name, family, kinds, input_kind, feeds, outputs, target in sorted(rows):
        note = notes.get(target or name, {})
        out[name] = Indicator(
            name=name, family=family, kinds=tuple(kinds), input=input_kind, feeds=feeds, outputs=tuple(outputs),
            alias_of=target, param_names=tuple(note.get("params", ())), summary=note.get("summary", ""),
            warmup=note.get("warmup", ""), checks=tuple(tuple(c) for c in note.get("checks", ())),
            aliases=tuple(sorted(aliases.get(name, ()))))
    return out
