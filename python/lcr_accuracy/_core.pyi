# SPDX-License-Identifier: MIT
"""The compiled core of lcr_accuracy (see the package for what each operation does)."""

from typing import (
    Any,
    Dict,
    Literal,
    Mapping,
    NamedTuple,
    Optional,
    Sequence,
    Tuple,
    Union,
    overload,
)

import numpy
import numpy.typing

from ._types import ComponentLimits, VoltageRange

Number = Union[float, int, str]
Setting = Any  #: one value for all rows, or an array (list, Series) of one per row

__version__: str
FIGURES: Tuple[str, ...]
#: The settings of `calculation`, in order.
SETTINGS: Tuple[str, ...]
#: Those of SETTINGS that may be left out (after calculation's ten), taking their default.
OPTIONAL_SETTINGS: Tuple[str, ...]

class Figures(NamedTuple):
    """The seven figures of a calculation."""

    imp_acc: float  #: impedance measurement accuracy, percent, 3 decimals
    abs_acc: float  #: absolute impedance accuracy, percent, 3 decimals
    abs_pha: float  #: absolute phase accuracy, degrees, 3 decimals
    upper: float  #: upper impedance limit, ohms, 3 decimals
    lower: float  #: lower impedance limit, ohms, 3 decimals
    pha_acc: float  #: phase measurement accuracy, degrees, 5 decimals
    abs_d: float  #: absolute accuracy of the dissipation factor, 5 decimals

def calculation(
    device: str,
    src_imp: str,
    imp: Number,
    freq: Number,
    test_volt: Number,
    speed: str,
    cable: str,
    bias: str,
    mode: str,
    temperature: Number,
) -> Optional[Figures]: ...
def assessment(
    device: str,
    src_imp: str,
    imp: Number,
    freq: Number,
    test_volt: Number,
    speed: str,
    cable: str,
    bias: str,
    mode: str,
    temperature: Number,
) -> Dict[str, Any]: ...
@overload
def calculation_array(
    device: Setting,
    src_imp: Setting,
    imp: Setting,
    freq: Setting,
    test_volt: Setting,
    speed: Setting,
    cable: Setting,
    bias: Setting,
    mode: Setting,
    temperature: Setting,
    *,
    threads: int = 1,
    as_dict: Literal[False] = False,
) -> numpy.ndarray: ...
@overload
def calculation_array(
    device: Setting,
    src_imp: Setting,
    imp: Setting,
    freq: Setting,
    test_volt: Setting,
    speed: Setting,
    cable: Setting,
    bias: Setting,
    mode: Setting,
    temperature: Setting,
    *,
    threads: int = 1,
    as_dict: Literal[True],
) -> Dict[str, numpy.typing.NDArray[Any]]: ...
def budget(
    settings: Sequence[Any],
    part: Mapping[str, Any],
    rows: Optional[Sequence[Mapping[str, Any]]] = None,
    *,
    quantity: Optional[str] = None,
    coverage: float = 0.9545,
    monte_carlo: bool = True,
    trials: int = 0,
    decision: Optional[Mapping[str, Any]] = None,
) -> Dict[str, Any]: ...
def advise(
    settings: Sequence[Any],
    part: Mapping[str, Any],
    target: Mapping[str, Any],
    frequency: Optional[Mapping[str, Any]] = None,
    pins: Optional[Sequence[str]] = None,
) -> Dict[str, Any]: ...
def calc_imp_cap(f: float, C: float, unit: str = "") -> float: ...
def calc_imp_ind(f: float, L: float, unit: str = "") -> float: ...
def calc_back_cap(
    f: float, imp_low: float, imp_up: float, unit: str, pha_acc: float
) -> ComponentLimits: ...
def calc_back_ind(
    f: float, imp_low: float, imp_up: float, unit: str, pha_acc: float
) -> ComponentLimits: ...
def getAccuracy(
    z: float,
    f: float,
    v: float,
    r_source: str,
    range: str,
    speed: str,
    temperature: float,
    cable: str,
    bias: str,
    device: str,
    mode: str,
    generous: bool = False,
    useKf: bool = True,
) -> Tuple[float, float]: ...
def isValidMeasurementPoint(z: float, f: float, v: float, range: str, r_source: str) -> bool: ...
def getVoltageRange(r_source: str, z: float, f: float) -> Optional[VoltageRange]: ...
def getMinMaxFrequencyForSweepSettings(
    voltage: float, impedance: float, r_source: int, generous: bool = True
) -> Tuple[float, float]: ...
def RangeToFloat(designation: str) -> float: ...
def FloatToRange(value: float) -> str: ...
