# SPDX-License-Identifier: MIT
"""assessment: the verdict of a point as a dict, its record what calculation answers."""

import math

import pytest

import lcr_accuracy as lcr
from test_array import ROWS


@pytest.mark.parametrize(
    "settings, verdict, reasons, level",
    [
        (("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35), "guaranteed",
         0, {"min": 0.01, "max": 10.0}),
        (("QUORIN", "100R", 50000000, 50000, 1, "slow", "0m", "Off", "AC", 23), "no_guarantee",
         1, None),
        (("QUORIN", "10R", 50, 1000000, 1.5, "medium", "0m", "Off", "AC", 23),
         "level_not_permitted", 1, None),
        (("QUORIN", "10R", 0.3, 4, 0.01, "fast", "0m", "Current", "AC", 23), "beyond_meaning", 2,
         {"min": 0.05, "max": 2.0}),
        (("PELKAR", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23), "outside", 1, None),
        (("QUORIN", "100R", "abc", 1e4, 1, "slow", "0m", "Off", "AC", 23), "outside", 1, None),
    ],
)
def test_verdicts(settings, verdict, reasons, level):
    answer = lcr.assessment(*settings)
    assert list(answer) == [
        "verdict", "reasons", "permitted_level", "at_setting", "result", "instead", "breakdown"
    ]
    assert answer["verdict"] == verdict
    assert len(answer["reasons"]) >= reasons and all(isinstance(r, str) for r in answer["reasons"])
    if level is not None:
        assert answer["permitted_level"] == level
    assert answer["result"] == lcr.calculation(*settings)
    assert (answer["breakdown"] is None) == (verdict == "outside")


def test_breakdown_holds_the_steps_of_the_worked_example():
    b = lcr.assessment("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC",
                       35)["breakdown"]
    assert b["accuracy_range"] == {"table": "accuracy_ranges_100R", "name": "J", "figure": 0.05,
                                   "class": "main"}
    assert b["factors"] == {"Ksl": 1.5, "Kms": 3.0, "Kcl": 1.5, "Kb": 2.0, "Kt": 2.2, "Kf": 1.0}
    assert b["measurement_range"]["name"] == "300R"
    assert math.isclose(b["unrounded"]["imp_acc"], 1.492425)
    assert tuple(b["rounded"].values()) == tuple(lcr.calculation(
        "QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35))


def test_every_row_is_outside_exactly_when_it_has_no_figures():
    for row in ROWS:
        answer = lcr.assessment(*row)
        assert answer["result"] == lcr.calculation(*row), row
        assert (answer["verdict"] == "outside") == (answer["result"] is None), row
