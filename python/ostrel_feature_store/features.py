"""The columnar API: DataFrames and Arrow tables in, DataFrames out, without JSON text."""

from __future__ import annotations

import json
import os
from collections.abc import Mapping
from typing import Any

from ._ostrel_feature_store import _Features

OUTPUTS = ("pandas", "arrow", "polars", "numpy")


def _spec_text(spec) -> str:
    if isinstance(spec, str):
        return spec
    if isinstance(spec, Mapping):
        return json.dumps(spec)
    raise TypeError(f"spec must be a dict or JSON text, not {type(spec).__name__}")


def _threads(threads) -> int:
    if threads is None:
        return os.cpu_count() or 1
    if not isinstance(threads, int) or isinstance(threads, bool) or threads < 1:
        raise ValueError(f"threads must be a positive integer, got {threads!r}")
    return threads


class Features:
    """A checked feature spec that builds feature frames from columnar market data.

    ``Features(spec)`` takes the feature spec as a dict or JSON text and raises ``ValueError``
    with the same texts as ``FeatureStore(...)``. Values are full doubles; the eight-decimal
    rounding belongs to the text writers of the command interface.
    """

    def __init__(self, spec: Any):
        self._text = _spec_text(spec)
        self._native = _Features(self._text)

    @property
    def columns(self) -> list[str]:
        """The frame's column names: the features in spec order, then the labels."""
        return list(self._native.columns)

    @property
    def feature_columns(self) -> list[str]:
        return list(self._native.columns[: self._native.feature_count])

    def build(self, data, *, symbol=None, columns=None, threads=None, output="pandas", books=None, trades=None,
              sections=None):
        """The feature frame of `data`: rows, order, warm-up policy, window, labels and scaling as
        the "build_batch" command gives them for the same series.

        `data` is a pandas DataFrame (long form with a ``symbol`` column, or one symbol named by
        `symbol`, by default the spec's first universe member), a mapping of symbol to DataFrame,
        a pyarrow Table or RecordBatchReader, a polars DataFrame, or any object with
        ``__arrow_c_stream__``. It holds ``ts`` (int64 milliseconds or datetime64) and ``open``,
        ``high``, ``low``, ``close``, ``volume``; optionally ``reference`` and the eleven
        derivatives columns. `columns` maps these names to the input's (``{"ts": "time"}``).
        `books`, `trades` and `sections` are long side tables keyed by ``ts`` (and ``symbol``).
        """
        return self._run(data, symbol, columns, threads, output, books, trades, sections, labels_only=False)

    def labels(self, data, *, symbol=None, columns=None, threads=None, output="pandas", books=None, trades=None,
               sections=None):
        """The label columns only, as the "labels" command gives them (rows as in `build`)."""
        return self._run(data, symbol, columns, threads, output, books, trades, sections, labels_only=True)

    def _run(self, data, symbol, columns, threads, output, books, trades, sections, labels_only):
        from . import _columnar, _frames

        if output not in OUTPUTS:
            raise ValueError(f"output must be one of {', '.join(OUTPUTS)}, got {output!r}")
        batches = _columnar.symbol_batches(data, symbol=symbol, columns=columns,
                                           default_symbol=self._native.first_symbol, books=books, trades=trades,
                                           sections=sections)
        result = self._native.build([b.native() for b in batches], _threads(threads), labels_only)
        return _frames.assemble(batches, result, output)

    def stream(self, threads=None, *, history=True):
        """A live stream of this spec's feature rows, one push at a time (see :class:`Stream`)."""
        from .stream import Stream

        return Stream(self, threads=threads, history=history)

    def stream_from(self, snapshot: bytes, threads=None):
        """A stream restored from ``Stream.snapshot()`` of a stream of the same spec."""
        from .stream import Stream

        return Stream.restore(self, snapshot, threads=threads)

    def __reduce__(self):
        # The native spec is rebuilt from its text, so Features travel to worker processes.
        return (Features, (self._text,))

    def __repr__(self):
        return f"Features({len(self._native.columns)} columns)"
