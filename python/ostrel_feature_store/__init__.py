"""Feature frames for machine learning from market data.

:class:`Features` builds feature frames from pandas, Arrow or polars tables and streams them
live. A :class:`FeatureStore` is created from a JSON feature specification and driven
by JSON commands through :meth:`FeatureStore.command`. :class:`StoreFault` (a
direct subclass of ``BaseException``) reports an internal fault of the store or
a store used from a thread other than the one that created it.
"""

from ._ostrel_feature_store import FeatureStore, __version__
from ._ostrel_feature_store import _StoreFault as StoreFault
from .features import Features

__all__ = ["Features", "FeatureStore", "StoreFault", "__version__"]
