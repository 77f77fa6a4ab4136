# SPDX-License-Identifier: MIT
"""budget: the uncertainty of a part's measurement and its decision, as a dict; budget_array."""

import math

import numpy
import pytest

import lcr_accuracy as lcr

WORKED = ("QUORIN", "100R", None, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35)
CAPACITOR = ("QUORIN", "100R", None, 1000, 1, "medium", "1m", "Off", "AC", 23)
PART = {"value": 104.9, "unit": "nF", "d": 0.001}
TOLERANCE = {"nominal": 100e-9, "percent": 5, "rule": "non_binary", "in_tolerance": 0.9545}
READINGS = [104.7e-9, 105.1e-9, 104.9e-9, 104.6e-9, 105.2e-9]


def test_worked_example_against_a_separate_computation():
    # u_c of the data sheet's row alone: 500 Ω × 1.522425 % / √3 = 4.394862 Ω.
    b = lcr.budget(WORKED, {"value": 500, "unit": "Ω"}, monte_carlo=False)
    sheet = b["rows"][0]
    assert sheet["distribution"] == "rectangular"
    assert sheet["u"] == pytest.approx(0.879, abs=5e-4)
    assert b["combined"] == pytest.approx(4.394862, abs=5e-7)
    assert b["dof"] is None  # infinite
    assert b["k"] == pytest.approx(2, abs=1e-12)
    assert b["monte_carlo"] is None


def test_a_reading_against_its_tolerance():
    b = lcr.budget(CAPACITOR, PART, [{"name": "rep", "kind": "readings", "readings": READINGS}],
                   decision=TOLERANCE)
    assert b["quantity"] == "Cp"
    assert b["dof"] == pytest.approx(32.3511, abs=1e-4)
    assert b["k"] == pytest.approx(2.080289, abs=1e-6)
    d = b["decision"]
    assert d["conformance"] == pytest.approx(0.698496, abs=1e-6)
    assert [o["decision"] for o in d["outcomes"]] == ["pass", "fail", "conditional_pass"]
    assert d["risk"]["pfr"] > d["risk"]["pfa"] > 0


def test_array_form_judges_each_reading():
    a = lcr.budget_array(CAPACITOR, PART, [99, 104.5, 104.9, 105.2], decision=TOLERANCE)
    assert list(a["decision"]) == ["pass", "pass", "conditional_pass", "conditional_fail"]
    assert a["value"][0] == pytest.approx(99e-9)
    assert all(math.isinf(x) for x in a["dof"])
    assert a["conformance"][2] == pytest.approx(0.740825, abs=1e-6)


@pytest.mark.parametrize(
    "rows, options, message",
    [
        ([{"name": "rep", "kind": "readings", "readings": [1.0]}], {},
         "budget: row 1 (rep): a Type A evaluation needs at least two readings (1 given)"),
        ([{"value": -1}], {}, "budget: row 1: the value must be a finite number of 0 or more"),
        ([{"value": 1, "dof": 0}], {}, "the degrees of freedom must be above 0"),
        ([], {"coverage": 1.5}, "the coverage probability must lie between 0 and 1"),
        ([], {"decision": {"nominal": 1e-7, "percent": 5, "in_tolerance": 1.0}},
         "the in-tolerance probability must lie between 0 and 1"),
        ([], {"decision": {"nominal": 1e-7, "percent": 0}}, "the tolerance must be above 0 %"),
    ],
)
def test_bad_input_names_the_row_and_the_cause(rows, options, message):
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        lcr.budget(CAPACITOR, PART, rows, monte_carlo=False, **options)


# Any sequence is an array and any number-like value a number: a budget of NumPy's values
# answers what one of plain lists and floats answers.
@pytest.mark.parametrize(
    "form",
    [
        pytest.param(lambda r: numpy.array(r), id="ndarray"),
        pytest.param(tuple, id="tuple"),
        pytest.param(lambda r: [numpy.float32(x * 1e9) / numpy.float32(1e9) for x in r],
                     id="float32"),
    ],
)
def test_readings_in_other_forms_read_as_a_list(form):
    def answer(readings, nominal):
        return lcr.budget(CAPACITOR, {**PART, "d": nominal},
                          [{"name": "rep", "kind": "readings", "readings": readings}],
                          decision=TOLERANCE, monte_carlo=False)

    given = form(READINGS)
    assert answer(given, numpy.float64(0.001)) == answer([float(x) for x in given], 0.001)
