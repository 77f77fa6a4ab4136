# SPDX-License-Identifier: MIT
"""The records and failures of lcr_accuracy (imported by its compiled core)."""

from typing import NamedTuple


class Error(Exception):
    """A failure of an operation of the model or the service.

    ``kind`` names it as the program's JSON surface does ("value", "zero_division",
    "missing_key"); ``message`` is the system's own text.
    """

    kind: str = ""

    def __init__(self, message: str) -> None:
        super().__init__(message)
        self.message = message

    def __str__(self) -> str:
        return self.message


class ModelValueError(Error, ValueError):
    """A setting outside what the instrument's tables or rules cover."""

    kind = "value"


class MissingKeyError(Error, ValueError, KeyError):
    """A text that is not a key of a factor map (speed, cable)."""

    kind = "missing_key"


class ModelZeroDivisionError(Error, ZeroDivisionError):
    """A formula met a zero divisor."""

    kind = "zero_division"


class ComponentLimits(NamedTuple):
    """Capacitance or inductance of the lower and of the upper impedance limit."""

    lower: float
    upper: float


class VoltageRange(NamedTuple):
    """The test-signal levels that one band of impedance and frequency accepts."""

    name: str
    imp_l: float  #: ohms, inclusive
    imp_h: float  #: ohms, exclusive
    freq_l: float  #: hertz, exclusive (inclusive at exactly 4 Hz); 0 in a DC row
    freq_h: float  #: hertz, inclusive; 0 in a DC row
    voltage_l: float  #: volts, inclusive
    voltage_h: float  #: volts, inclusive
    guaranteed: bool


# Shown as lcr_accuracy.ModelValueError and so on, where users find them.
for _type in (Error, ModelValueError, MissingKeyError, ModelZeroDivisionError, ComponentLimits,
              VoltageRange):
    _type.__module__ = "lcr_accuracy"
del _type
