"""The frame texts of a wide feature set over fixed data, pinned by their SHA-256.

A change to any value, column name, rounding or quoting changes a digest. After a deliberate
change of values, run `python tests/python/test_golden.py` with the package importable to see
the digests and update GOLDEN below.
"""

import hashlib
import json

from ostrel_feature_store import FeatureStore

import market

# A feature that is always NaN would leave no row under "skip".
DEFINED = [f for f in market.WIDE_FEATURES if f.get("field") != "no_such_output"]

VARIANTS = {
    "json": ({}, "json"),
    "csv_labels": ({"labels": market.LABELS}, "csv"),
    "skip_window_z": ({"features": DEFINED, "labels": market.LABELS, "warmup": "skip", "window": 50,
                       "scaling": "z_score"}, "json"),
    "min_max": ({"scaling": "min_max"}, "csv"),
}

GOLDEN = {
    "json": "7fcc4da8b9d2dfb70092a5319a35ae90a20ed8450fe23c531e233bf952a2e15a",
    "csv_labels": "a306158d1f46d2b44e39a0e457a3fe2b8a70a6a6a196413f2e92c9165e9742bf",
    "skip_window_z": "8642774e39a36a3cce3bdbc188b35d7f36ae2e1d9234b5ea8f610884be4bb895",
    "min_max": "1d38fb6f42f09fe3244149987e747da123f57ac7ffab6e97b3c4cf49441ec5c3",
}


def frame_text(variant):
    extra, fmt = VARIANTS[variant]
    store = FeatureStore(json.dumps(market.spec(**extra)))
    return store.command(json.dumps({"cmd": "build_batch", "data": market.universe(), "format": fmt}))


def digest(text):
    return hashlib.sha256(text.encode()).hexdigest()


def test_frames_match_their_digests():
    assert {v: digest(frame_text(v)) for v in VARIANTS} == GOLDEN


if __name__ == "__main__":
    for v in VARIANTS:
        print(f'    "{v}": "{digest(frame_text(v))}",')
