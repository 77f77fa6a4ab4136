# SPDX-License-Identifier: MIT
"""Accuracy of the LCR meters PELKAR and QUORIN: the calculator's model and service for Python.

>>> import lcr_accuracy
>>> lcr_accuracy.calculation("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage",
...                          "AC", 35)
Figures(imp_acc=1.492, abs_acc=1.522, abs_pha=0.88, upper=507.612, lower=492.388, pha_acc=0.8551, abs_d=0.01536)

`calculation_array` does the same for NumPy arrays of settings, `add_figures` for a pandas
DataFrame, and `lcr_accuracy.dask.add_figures` for a Dask DataFrame on a cluster.
"""

import math
from typing import TYPE_CHECKING, Any, Dict, Mapping, Optional, Sequence

from ._core import (
    FIGURES,
    Figures,
    OPTIONAL_SETTINGS,
    SETTINGS,
    FloatToRange,
    RangeToFloat,
    advise,
    assessment,
    budget,
    _SETTING_DEFAULTS,
    _annotate,
    _read_sweep,
    calc_back_cap,
    calc_back_ind,
    calc_imp_cap,
    calc_imp_ind,
    calculation,
    calculation_array,
    getAccuracy,
    getMinMaxFrequencyForSweepSettings,
    getVoltageRange,
    isValidMeasurementPoint,
    __version__,
)
from ._types import (
    ComponentLimits,
    Error,
    MissingKeyError,
    ModelValueError,
    ModelZeroDivisionError,
    VoltageRange,
)

if TYPE_CHECKING:
    import pandas

def _setting_values(
    frame: "pandas.DataFrame", columns: Optional[Mapping[str, str]], fixed: Mapping[str, Any]
) -> dict:
    unknown = sorted(set(fixed) - set(SETTINGS))
    if unknown:
        raise TypeError(f"add_figures() got unknown settings: {', '.join(unknown)}")
    columns = dict(columns or {})
    wrong = sorted(set(columns) - set(SETTINGS))
    if wrong:
        raise ValueError(f"argument 'columns' names unknown settings: {', '.join(wrong)}")
    values = {}
    missing = []
    for name in SETTINGS:
        if name in fixed:
            values[name] = fixed[name]
            continue
        column = columns.get(name, name)
        if column in frame.columns:
            values[name] = frame[column].to_numpy()
        elif name not in OPTIONAL_SETTINGS:
            missing.append(f"'{name}' (no column '{column}')")
    if missing:
        raise ValueError(
            f"the DataFrame lacks settings: {', '.join(missing)}; name their columns in "
            "'columns' or give one value for all rows as a keyword, such as device='QUORIN'"
        )
    return values


def add_figures(
    frame: "pandas.DataFrame",
    *,
    columns: Optional[Mapping[str, str]] = None,
    prefix: str = "",
    threads: int = 1,
    **fixed: Any,
) -> "pandas.DataFrame":
    """A copy of `frame` with the seven figures and `defined` added as columns.

    Each setting of `calculation` is read from the column of its name, or of the name that
    `columns` maps it to, or given as one value for all rows as a keyword (``device="QUORIN"``).
    The new columns are named ``prefix + field``; rows of the failure record hold NaN figures
    and ``defined`` False. `threads` as in `calculation_array`.
    """
    values = _setting_values(frame, columns, fixed)
    answers = calculation_array(**values, threads=threads, as_dict=True)
    out = frame.copy()
    for name, column in answers.items():
        out[prefix + name] = column
    return out


def read_sweep(
    path: str,
    *,
    columns: Optional[Mapping[Any, str]] = None,
    separator: Optional[str] = None,
) -> "pandas.DataFrame":
    """The points of a measured sweep as a DataFrame: line, frequency (Hz), impedance (|Z|, Ω)
    and theta (degrees; NaN where the file gives no phase).

    CSV with a header naming the quantities (``Frequency (Hz)``, ``f [kHz]``, ``|Z|``,
    ``theta (deg)``, ``R``, ``X``, ``Cs``, ``Cp``, ``Ls``, ``Lp``, ``D``, ``Q``, ``ESR``), or
    a one-port Touchstone file (.s1p, .z1p, .y1p, .ts). `columns` sets columns by hand
    ({2: "Cs [nF]", "Status": "-"}); `separator` overrides the one found from the header. The
    mapping is in ``frame.attrs["mapping"]``. Raises ValueError "FILE:LINE: cause".
    """
    import pandas

    by_hand = {str(k): v for k, v in (columns or {}).items()}
    data, description = _read_sweep(str(path), by_hand or None, separator)
    frame = pandas.DataFrame(data)
    frame.attrs["mapping"] = description
    return frame


def annotate(
    frame: "pandas.DataFrame",
    *,
    prefix: str = "",
    part: Optional[str] = None,
    circuit: str = "auto",
    **fixed: Any,
) -> "pandas.DataFrame":
    """A copy of a `read_sweep` frame with each point answered as ``lcr-accuracy-cli annotate``
    answers it: the seven figures and ``defined`` (NaN figures where there is no statement),
    ``verdict``, with `part` ("capacitor", "inductor" or "resistor") the bounds of its quantities
    (``Ls_lower``, ``Ls_upper``, ...; NaN where unresolved or without phase), and ``reasons``;
    each column named ``prefix + name``. Its impedance, frequency and theta columns give each
    row's point; the other settings come from keywords (``device="PELKAR"``), from columns of
    their names, or keep the page's defaults."""
    import numpy

    unknown = sorted(set(fixed) - set(SETTINGS))
    if unknown:
        raise TypeError(f"annotate() got unknown settings: {', '.join(unknown)}")
    per_row = [k for k in SETTINGS if k not in ("imp", "freq") and k not in fixed and k in frame]
    theta = frame["theta"] if "theta" in frame else numpy.full(len(frame), numpy.nan)
    columns: Dict[str, Any] = {}
    groups = frame.groupby(per_row, sort=False).indices if per_row else {(): numpy.arange(len(frame))}
    for key, rows in groups.items():
        values = dict(fixed)
        values.update(zip(per_row, key if isinstance(key, tuple) else (key,)))
        answer = _annotate(
            {k: (v.item() if hasattr(v, "item") else v) for k, v in values.items()},
            numpy.asarray(frame["frequency"], dtype=float)[rows],
            numpy.asarray(frame["impedance"], dtype=float)[rows],
            numpy.asarray(theta, dtype=float)[rows],
            part,
            circuit,
        )
        for name, column in answer.items():
            if name not in columns:
                kind = object if isinstance(column, list) else numpy.asarray(column).dtype
                columns[name] = numpy.empty(len(frame), dtype=kind)
            columns[name][rows] = column
    out = frame.copy()
    for name, column in columns.items():
        out[prefix + name] = column
    return out


def budget_array(
    settings: Sequence[Any],
    part: Mapping[str, Any],
    values: Any,
    rows: Optional[Sequence[Mapping[str, Any]]] = None,
    **options: Any,
) -> Dict[str, Any]:
    """`budget` for many readings of one part: `values` (an array) replaces the part's value.

    Options as for `budget`; the Monte Carlo run is left out unless ``monte_carlo=True``.
    Answers a dict of NumPy arrays, one element per reading: "value", "combined", "dof" (inf
    when infinite), "k", "expanded", and with a decision "conformance" and "decision" (texts).
    """
    import numpy

    options.setdefault("monte_carlo", False)
    readings = numpy.asarray(values, dtype=float).ravel()
    names = ("value", "combined", "dof", "k", "expanded")
    out: Dict[str, Any] = {name: numpy.empty(len(readings)) for name in names}
    decided = options.get("decision") is not None
    if decided:
        out["conformance"] = numpy.empty(len(readings))
        out["decision"] = numpy.empty(len(readings), dtype=object)
    for i, reading in enumerate(readings):
        answer = budget(settings, {**part, "value": float(reading)}, rows, **options)
        for name in names:
            v = answer[name]
            out[name][i] = math.inf if v is None else v
        if decided:
            out["conformance"][i] = answer["decision"]["conformance"]
            out["decision"][i] = answer["decision"]["decision"]
    return out


__all__ = [
    "advise",
    "SETTINGS",
    "OPTIONAL_SETTINGS",
    "FIGURES",
    "Figures",
    "ComponentLimits",
    "VoltageRange",
    "Error",
    "ModelValueError",
    "MissingKeyError",
    "ModelZeroDivisionError",
    "calculation",
    "assessment",
    "budget",
    "budget_array",
    "calculation_array",
    "add_figures",
    "read_sweep",
    "annotate",
    "calc_imp_cap",
    "calc_imp_ind",
    "calc_back_cap",
    "calc_back_ind",
    "getAccuracy",
    "isValidMeasurementPoint",
    "getVoltageRange",
    "getMinMaxFrequencyForSweepSettings",
    "RangeToFloat",
    "FloatToRange",
]


def __dir__():
    # What the package offers, not the names its own code imports (typing, math).
    return sorted(__all__ + ["dask"])
