# SPDX-License-Identifier: MIT
"""The component and library operations: results, failures as exceptions, and the same answers
as the command-line tool gives through the JSON surface."""

import math

import pytest

import lcr_accuracy as lcr

MICRO = "\u00b5"


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: lcr.calc_imp_cap(1000, 0.000001, "F"), 159.155),
        (lambda: lcr.calc_imp_cap(-50, 0.0001), 31.831),
        (lambda: lcr.calc_imp_ind(1000, 0.001, "H"), 6.283),
        (lambda: lcr.calc_imp_ind(0, 0.001), 0.0),
        (lambda: lcr.calc_back_cap(1000, 158.0, 160.3, MICRO + "F", 0.1), (1.007, 0.993)),
        (lambda: lcr.calc_back_cap(1000, 158.0, 160.3, "pF", 0), (1007309.766, 992856.788)),
        (
            lambda: lcr.calc_back_cap(1000, 158.0, 160.3, "\u03bcF", 0.1),  # Greek mu: farads
            (1.0073113006268582e-06, 9.928583000564166e-07),
        ),
        (lambda: lcr.calc_back_ind(1000, 6.2, 6.4, "mH", 0.1), (0.987, 1.019)),
        (lambda: lcr.calc_back_ind(1000, 6.2, 6.4, "H", 0.1), (0.001, 0.001)),
        (lambda: lcr.RangeToFloat("2.2MEG"), 2.2e6),
        (lambda: lcr.FloatToRange(1500), "2K"),
        (lambda: lcr.getMinMaxFrequencyForSweepSettings(0.5, 1e4, 100), (4.0, 1e7)),
        (lambda: lcr.isValidMeasurementPoint(500, 1000, 1, "1K", "100R"), True),
        (lambda: lcr.isValidMeasurementPoint(500, 1000, 11, "1K", "100R"), False),
        (lambda: lcr.getVoltageRange("10R", 1000, 1000), None),
    ],
)
def test_operations_answer(call, expected):
    assert call() == expected


def test_records_are_named():
    limits = lcr.calc_back_ind(1000, 6.2, 6.4, MICRO + "H", 0.1)
    assert isinstance(limits, lcr.ComponentLimits)
    assert (limits.lower, limits.upper) == (986.759, 1018.59)
    row = lcr.getVoltageRange("100R", 500, 1000)
    assert isinstance(row, lcr.VoltageRange)
    assert (row.name, row.voltage_l, row.voltage_h, row.guaranteed) == ("I", 0.01, 10.0, True)


def test_evaluation_flags_are_keywords():
    point = (500, 2e6, 1, "100R", "300R", "slow", 23, "0m", "Off", "QUORIN", "AC")
    with_kf = lcr.getAccuracy(*point)
    assert lcr.getAccuracy(*point, generous=False, useKf=True) == with_kf
    assert lcr.getAccuracy(*point, useKf=False)[0] < with_kf[0]


@pytest.mark.parametrize(
    "call, error, kind, message",
    [
        (lambda: lcr.calc_imp_cap(0, 1e-6), lcr.ModelZeroDivisionError, "zero_division", None),
        (lambda: lcr.calc_back_cap(1000, 158, 160, "nF", 90), ZeroDivisionError, "zero_division",
         None),
        (lambda: lcr.calc_back_ind(0, 6.2, 6.4, "mH", 0.1), ZeroDivisionError, "zero_division",
         None),
        (lambda: lcr.RangeToFloat("4X"), lcr.ModelValueError, "value",
         'Invalid range designation "4X"'),
        (lambda: lcr.getVoltageRange("50R", 1, 1), ValueError, "value", None),
        (lambda: lcr.isValidMeasurementPoint(1, 1, 1, "1K", "1R"), ValueError, "value", None),
        (lambda: lcr.getMinMaxFrequencyForSweepSettings(20, 1e4, 100), ValueError, "value", None),
        (lambda: lcr.getAccuracy(500, 1e3, 1, "100R", "300R", "Slow", 23, "0m", "Off", "QUORIN",
                                 "AC"), lcr.MissingKeyError, "missing_key", None),
        (lambda: lcr.getAccuracy(500, 1e3, 1, "100R", "300R", "slow", 23, "0m", "Off", "QUORIN",
                                 "DC"), ValueError, "value",
         'invalid mode given. Use "AC" or "RDC".'),
    ],
)
def test_failures_raise_with_kind_and_message(call, error, kind, message):
    with pytest.raises(error) as caught:
        call()
    failure = caught.value
    assert isinstance(failure, lcr.Error)
    assert failure.kind == kind
    assert str(failure) == failure.message
    if message is not None:
        assert failure.message == message
    if kind != "zero_division":
        assert isinstance(failure, ValueError)


def test_missing_key_is_also_a_key_error():
    assert issubclass(lcr.MissingKeyError, KeyError)


@pytest.mark.parametrize(
    "call",
    [
        lambda: lcr.calc_imp_cap("1000", 1e-6, "F"),  # the arithmetic takes numbers only
        lambda: lcr.calc_back_cap(1000, 158, 160, None, 0.1),
        lambda: lcr.getMinMaxFrequencyForSweepSettings(0.5, 1e4, "100"),
        lambda: lcr.RangeToFloat(1000),
    ],
)
def test_wrong_argument_types_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


# The same calls through the command-line tool: the page's contract and the model's results.
SAME_AS_TOOL = [
    ("calculation", ["QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35]),
    ("calculation", ["QUORIN", "100R", "500", "1e4", 0.5, "medium", "1m", "Voltage", "AC", 35]),
    ("calculation", ["PELKAR", "100R", 19916, 100000, 0.7, "medium", "0m", "Voltage", "AC", 28]),
    ("calculation", ["QUORIN", "10R", 0.3, 4, 0.01, "fast", "0m", "Current", "AC", 23]),
    ("calculation", ["PELKAR", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23]),
    ("calculation", ["QUORIN", "100R", 1e8, 0, 1, "slow", "0m", "Off", "RDC", 19]),
    ("calc_imp_cap", [1000, 1e-6, "F"]),
    ("calc_imp_cap", [0, 1e-6, "F"]),
    ("calc_back_cap", [1000, 158.0, 160.3, "nF", 0.1]),
    ("calc_back_ind", [1000, 6.2, 6.4, "nH", 45]),
    ("getAccuracy", [500, 1000, 1, "100R", "300R", "slow", 23, "0m", "Off", "QUORIN", "AC"]),
    ("getAccuracy", [0.05, 1e6, 0.1, "10R", "0.3R", "fast", 40, "1m", "Current", "X", "AC", True,
                     False]),
    ("getAccuracy", [5e7, 5e4, 1, "100R", "30MEG", "slow", 23, "0m", "Off", "QUORIN", "AC"]),
    ("getAccuracy", [500, 1000, 1, "100R", "300R", "slow", 23, "2m", "Off", "QUORIN", "AC"]),
    ("isValidMeasurementPoint", [50, 100001, 1.5, "", "10R"]),
    ("getVoltageRange", ["10R", 50, 1e6]),
    ("getVoltageRange", ["100R", 5e7, 0]),
    ("getVoltageRange", ["1R", 5e7, 0]),
    ("getMinMaxFrequencyForSweepSettings", [0.5, 10000, 100, False]),
    ("getMinMaxFrequencyForSweepSettings", [3, 0.05, 10, True]),
    ("RangeToFloat", ["4K7"]),
    ("RangeToFloat", ["1e999"]),
    ("FloatToRange", [0.96]),
    ("FloatToRange", [2.5e7]),
]


def python_answer(op, args):
    """The Python call in the tool's answer form."""
    try:
        result = getattr(lcr, op)(*args)
    except lcr.Error as failure:
        return {"error": {"kind": failure.kind, "message": failure.message}}
    if op == "calculation":
        result = (
            dict.fromkeys(lcr.FIGURES, "undefined") if result is None else result._asdict()
        )
    elif isinstance(result, (lcr.ComponentLimits, lcr.VoltageRange)):
        result = result._asdict()
    elif isinstance(result, tuple):
        result = list(result)
    return {"result": result}


def test_same_answers_as_the_command_line_tool(batch):
    expected = batch(SAME_AS_TOOL)
    for (op, args), tool in zip(SAME_AS_TOOL, expected):
        assert python_answer(op, args) == tool, (op, args)


def test_records_and_failures_travel_pickled():
    """As they do between a cluster's workers and its client."""
    import pickle

    records = [
        lcr.calculation("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35),
        lcr.calc_back_cap(1000, 158.0, 160.3, "nF", 0.1),
        lcr.getVoltageRange("100R", 500, 1000),
    ]
    for record in records:
        assert pickle.loads(pickle.dumps(record)) == record
    with pytest.raises(lcr.ModelValueError) as caught:
        lcr.RangeToFloat("4X")
    back = pickle.loads(pickle.dumps(caught.value))
    assert type(back) is lcr.ModelValueError and back.message == caught.value.message
    assert repr(back).startswith("ModelValueError(")
