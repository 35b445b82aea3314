"""Charts of one symbol: candles with the overlay features on the price panel, every other feature
in a panel of its own below, all on one time axis."""

from __future__ import annotations

import re

import numpy as np

from ._cli_errors import UserError

# Families whose members can sit on the price scale (averages, bands, stops, pivots, levels).
OVERLAY_FAMILIES = {"moving_averages", "bands", "trend", "profile", "cycles", "statistics", "transforms"}
PRICE_FIELDS = {"price.open", "price.high", "price.low", "price.close"}


def _matplotlib():
    try:
        import matplotlib
    except ImportError:
        raise UserError("plot needs matplotlib: pip install 'ostrel-feature-store[plot]'") from None
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    return plt


def _base(column):
    """The indicator a column belongs to: "Stochastic(14,3).k" -> "Stochastic(14,3)"."""
    m = re.match(r"^(.*\))\.[a-z0-9_]+$", column)
    return m.group(1) if m else column


def _indicator_name(column):
    m = re.match(r"^(?:ms\.)?([A-Za-z0-9]+)\(", column)
    return m.group(1) if m else None


def _on_price_scale(values, low, high):
    """Most finite values lie within the price range, widened by half of it on each side."""
    finite = values[np.isfinite(values)]
    if finite.size == 0 or not np.isfinite(low) or not np.isfinite(high):
        return False
    span = max(high - low, abs(high) * 1e-3)
    inside = (finite >= low - 0.5 * span) & (finite <= high + 0.5 * span)
    return inside.mean() >= 0.9


def split_panels(columns, values, low, high):
    """(overlay columns, [(title, columns) per lower panel]) in spec order."""
    from ._indicators import catalogue

    table = catalogue()
    overlays, panels, titles = [], [], {}
    for k, col in enumerate(columns):
        if col in PRICE_FIELDS:
            continue  # the candles show them
        name = _indicator_name(col)
        family = table[name].family if name in table else None
        overlay = family in OVERLAY_FAMILIES and not col.startswith("ms.")
        if overlay and _on_price_scale(values[:, k], low, high):
            overlays.append(col)
            continue
        title = _base(col)
        if title not in titles:
            titles[title] = len(panels)
            panels.append((title, []))
        panels[titles[title]][1].append(col)
    return overlays, panels


def _times(ts):
    ts = np.asarray(ts)
    if ts.dtype.kind == "M":
        return ts.astype("datetime64[ms]")
    return ts.astype("int64").astype("datetime64[ms]")


def plot(spec, candles, frame, symbol, path, last=None):
    plt = _matplotlib()
    import matplotlib.dates as mdates

    feature_columns = spec.features.feature_columns
    table = frame.select(["ts", *feature_columns]) if feature_columns else frame.select(["ts"])
    if last:
        table = table.slice(max(0, table.num_rows - last))
    if table.num_rows == 0:
        raise UserError(f"symbol {symbol!r}: the frame has no rows to chart")
    ts = table.column("ts").to_numpy()
    values = np.column_stack([table.column(c).to_numpy(zero_copy_only=False) for c in feature_columns]) \
        if feature_columns else np.empty((table.num_rows, 0))

    # Candles of the frame's rows, matched by time stamp.
    c_ts = candles.column("ts").to_numpy()
    order = np.argsort(c_ts, kind="stable")
    pos = order[np.clip(np.searchsorted(c_ts[order], ts), 0, len(order) - 1)]
    ohlc = {k: candles.column(k).to_numpy(zero_copy_only=False)[pos] for k in ("open", "high", "low", "close")}
    low, high = np.nanmin(ohlc["low"]), np.nanmax(ohlc["high"])
    overlays, panels = split_panels(feature_columns, values, low, high)

    x = mdates.date2num(_times(ts))
    step = np.median(np.diff(x)) if len(x) > 1 else 1.0
    heights = [4] + [1.4] * len(panels)
    fig, axes = plt.subplots(len(heights), 1, sharex=True, figsize=(12, sum(heights) + 0.8),
                             gridspec_kw={"height_ratios": heights}, squeeze=False)
    axes = axes[:, 0]
    price = axes[0]
    up = ohlc["close"] >= ohlc["open"]
    for mask, color in ((up, "#26a69a"), (~up, "#ef5350")):
        price.vlines(x[mask], ohlc["low"][mask], ohlc["high"][mask], color=color, linewidth=0.8)
        bottom = np.minimum(ohlc["open"], ohlc["close"])[mask]
        height = np.abs(ohlc["close"] - ohlc["open"])[mask]
        price.bar(x[mask], np.maximum(height, (high - low) * 1e-4), bottom=bottom, width=step * 0.7, color=color,
                  linewidth=0)
    index = {c: k for k, c in enumerate(feature_columns)}
    for col in overlays:
        price.plot(x, values[:, index[col]], linewidth=1.0, label=col)
    price.set_title(f"{symbol}: {len(x)} rows", loc="left", fontsize=10)
    price.set_ylabel("price")
    if overlays:
        price.legend(loc="upper left", fontsize=7, ncol=2, frameon=False)
    for ax, (title, cols) in zip(axes[1:], panels):
        for col in cols:
            label = col[len(title) + 1:] if col != title else col
            ax.plot(x, values[:, index[col]], linewidth=0.9, label=label)
        ax.set_ylabel(title if len(title) <= 22 else title[:21] + "…", fontsize=7)
        ax.tick_params(labelsize=7)
        if len(cols) > 1:
            ax.legend(loc="upper left", fontsize=6, ncol=len(cols), frameon=False)
    for ax in axes:
        ax.grid(True, linewidth=0.3, alpha=0.5)
    locator = mdates.AutoDateLocator()
    axes[-1].xaxis.set_major_locator(locator)
    axes[-1].xaxis.set_major_formatter(mdates.ConciseDateFormatter(locator))
    fig.tight_layout()
    summary = f"{symbol}, {len(x)} rows, {len(overlays)} overlays and {len(panels)} panels"
    try:
        fig.savefig(path, dpi=110)
    except OSError as e:
        raise UserError(f"{path}: cannot write: {e.strerror or e}") from None
    except ValueError as e:
        raise UserError(f"{path}: {e}") from None
    finally:
        plt.close(fig)
    return summary
