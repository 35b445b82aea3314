"""Live streaming: push a candle, get its feature row at once."""

from __future__ import annotations

import json

from ._ostrel_feature_store import _Stream

_FEEDS = ("deriv", "orderbook", "trades", "cross_section")


class Stream:
    """Each symbol's indicators stay alive between pushes: a push costs one update per indicator,
    and every value equals, bit for bit, the one a build over the same series gives at that step.

    Feature columns only: labels look forward, and the warm-up policy ``skip``, the ``window``
    and scaling need the whole series, so they do not apply to a stream.

    A stream keeps the steps it was given so that :meth:`snapshot` (and pickling) can restore its
    exact state by replaying them; ``history=False`` keeps only the indicators' own state, for
    streams that are never saved.
    """

    def __init__(self, features, threads=None, history=True, _native=None):
        from .features import _threads

        self._features = features
        self._threads = _threads(threads)
        self._native = _native if _native is not None else _Stream(features._native, history)

    @property
    def columns(self) -> list[str]:
        """The feature column names, as in a frame."""
        return self._features.feature_columns

    def push(self, symbol, candle, reference=None, deriv=None, orderbook=None, trades=None, cross_section=None):
        """One step of `symbol`: ``candle`` is ``(ts, open, high, low, close, volume)`` with ts in
        milliseconds; the feeds take the forms of the "push" command's step feeds (as ``json.loads``
        gives them). Returns the step's feature values, NaN while a feature warms up. A rejected
        push raises ``ValueError`` with the build's text and changes nothing."""
        if deriv is None and orderbook is None and trades is None and cross_section is None:
            return self._native.push(symbol, candle, reference)
        feeds = {}
        for key, value in zip(_FEEDS, (deriv, orderbook, trades, cross_section)):
            if value is not None:
                feeds[key] = value
        try:
            text = json.dumps(feeds, allow_nan=True)
        except (TypeError, ValueError) as e:
            raise ValueError(f"feeds: {e}") from None
        return self._native.push(symbol, candle, reference, text)

    def push_many(self, data, *, symbol=None, columns=None, output="pandas", books=None, trades=None,
                  sections=None):
        """Pushes every row of `data` (the input forms of :meth:`Features.build`), each symbol's in
        order, and returns the rows of the new steps in the chosen output form."""
        from . import _columnar, _frames
        from .features import OUTPUTS

        if output not in OUTPUTS:
            raise ValueError(f"output must be one of {', '.join(OUTPUTS)}, got {output!r}")
        batches = _columnar.symbol_batches(data, symbol=symbol, columns=columns,
                                           default_symbol=self._features._native.first_symbol, books=books,
                                           trades=trades, sections=sections)
        result = self._native.push_many([b.native() for b in batches], self._threads)
        return _frames.assemble(batches, result, output)

    def snapshot(self) -> bytes:
        """The stream's exact state as bytes; `Features(spec).stream_from(bytes)` restores it."""
        return self._native.snapshot(self._features._text)

    @classmethod
    def restore(cls, features, snapshot, threads=None):
        if not isinstance(snapshot, (bytes, bytearray, memoryview)):
            raise TypeError(f"a snapshot is bytes, not {type(snapshot).__name__}")
        native = _Stream.restore(features._native, features._text, bytes(snapshot))
        return cls(features, threads=threads, _native=native)

    def __reduce__(self):
        return (_restore, (self._features._text, self.snapshot(), self._threads))

    def __repr__(self):
        return f"Stream({len(self.columns)} columns, {self._native.symbols} symbols)"


def _restore(spec_text, snapshot, threads):
    from .features import Features

    return Stream.restore(Features(spec_text), snapshot, threads=threads)
