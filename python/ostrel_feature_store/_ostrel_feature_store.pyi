"""The native module (`ostrel_feature_store._ostrel_feature_store`)."""

from typing import final

__version__: str

@final
class FeatureStore:
    """A feature store driven by JSON commands.

    `unsendable`: the store holds a streaming universe of stateful indicator
    evaluators, so a handle is bound to the thread that created it.
    """

    def __new__(cls, spec_json: str) -> FeatureStore: ...
    def command(self, cmd_json: str) -> str:
        """Apply a command JSON and return the resulting response JSON."""
    @staticmethod
    def version() -> str:
        """The library version."""

class _StoreFault(BaseException):
    """An internal fault of the feature store, or a store used from a thread other
    than the one that created it."""

# The package's own entry points; use ostrel_feature_store.Features instead.

@final
class _Column:
    """A result column, read through the buffer protocol."""

@final
class _Features:
    columns: tuple[str, ...]
    feature_count: int
    first_symbol: str
    def __new__(cls, spec_json: str) -> _Features: ...
    def build(
        self, batches: list[tuple], threads: int = 1, labels_only: bool = False
    ) -> tuple[tuple[str, ...], tuple[tuple[int, int, _Column | None], ...], _Column]: ...

@final
class _Stream:
    symbols: int
    keeps_history: bool
    def __new__(cls, features: _Features, keep_history: bool = True) -> _Stream: ...
    def push(
        self, symbol: str, candle: tuple, reference: float | None = None, feeds_json: str | None = None
    ) -> tuple[float, ...]: ...
    def push_many(
        self, batches: list[tuple], threads: int = 1
    ) -> tuple[tuple[str, ...], tuple[tuple[int, int, None], ...], _Column]: ...
    def snapshot(self, spec_text: str) -> bytes: ...
    @classmethod
    def restore(cls, features: _Features, spec_text: str, snapshot: bytes) -> _Stream: ...

def _catalogue() -> list[tuple[str, str, tuple[str, ...], str, str, tuple[str, ...], str | None]]: ...
