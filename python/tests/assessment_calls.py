# SPDX-License-Identifier: MIT
"""Calls of assessment, each with what it answers (or raises), recorded in
data/assessment_answers.json, so that a change to how the module builds its answer keeps the
settings it takes, its errors and its answers. `python3 assessment_calls.py` (with the built
package on the path) writes the record anew; do so only for a change of answers meant."""

import json
import os

import numpy as np  # pylint: disable=unused-import

import lcr_accuracy as lcr  # pylint: disable=unused-import
from budget_advise_calls import run

RECORD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data",
                      "assessment_answers.json")

# Python expressions, evaluated with the names above.
CALLS = [
    # each verdict, AC and RDC
    'lcr.assessment("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35)',
    'lcr.assessment("QUORIN", "100R", 5e7, 50000, 1, "slow", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "10R", 50, 1e6, 1.5, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "10R", 0.3, 4, 0.01, "fast", "0m", "Current", "AC", 23)',
    'lcr.assessment("PELKAR", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23)',
    'lcr.assessment("PELKAR", "10R", 0.01, 1e5, 0.1, "fast", "1m", "Off", "AC", 0)',
    'lcr.assessment("PELKAR", "10R", 1e6, 100, 0.01, "slow", "1m", "Voltage", "AC", 50)',
    'lcr.assessment("QUORIN", "100R", 100, 0, 1, "slow", "0m", "Off", "RDC", 23)',
    'lcr.assessment("PELKAR", "10R", 1e5, 0, 0.5, "medium", "1m", "Off", "RDC", 30)',
    'lcr.assessment("QUORIN", "100R", 0.001, 0, 1, "fast", "0m", "Off", "RDC", 23)',
    # settings out of their span, one or several at once
    'lcr.assessment("QUORIN", "100R", -1, 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", 1000, -5, 0, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", 0, 0, 0, "medium", "0m", "Off", "AC", -300)',
    'lcr.assessment("QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", -273.15)',
    'lcr.assessment("QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", -274)',
    'lcr.assessment("QUORIN", "100R", 1e300, 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", float("nan"), 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", 1000, float("inf"), 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", '
    'float("-inf"))',
    # values that are no number, choices that are none
    'lcr.assessment("QUORIN", "100R", "abc", 1e4, 1, "slow", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", "", "", "", "slow", "0m", "Off", "AC", "")',
    'lcr.assessment("quorin", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "50R", 1000, 1000, 1, "warp", "2m", "On", "DC", 23)',
    'lcr.assessment(None, None, None, None, None, None, None, None, None, None)',
    'lcr.assessment(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)',
    # the forms a value may take
    'lcr.assessment("QUORIN", "100R", "4.7kOhm", "10k", "500m", "medium", "1m", "Off", "AC", '
    '"35")',
    'lcr.assessment(b"QUORIN", b"100R", b"1k", b"1k", b"1", b"medium", b"0m", b"Off", b"AC", '
    'b"23")',
    'lcr.assessment(b"\\xff", "100R", b"\\xfe1", 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", np.float32(470), np.int64(1000), np.float64(0.5), '
    '"medium", "0m", "Off", "AC", np.int8(23))',
    'lcr.assessment("QUORIN", "100R", True, 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", 1000, 1000, 1j, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", [1000], 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment("QUORIN", "100R", 10**400, 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment(["QUORIN"], "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", 23)',
    'lcr.assessment(device="PELKAR", src_imp="10R", imp=2200, freq=120, test_volt=1, '
    'speed="slow", cable="0m", bias="Off", mode="AC", temperature=23)',
    # arguments the binding refuses
    'lcr.assessment("QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC")',
    'lcr.assessment("QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", 23, 1)',
    'lcr.assessment("QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", 23, '
    'colour="red")',
    'lcr.assessment()',
]


def record():
    return [dict(call=call, **run(call, globals())) for call in CALLS]


if __name__ == "__main__":
    with open(RECORD, "w", encoding="utf-8") as f:
        json.dump(record(), f, ensure_ascii=False, indent=1)
        f.write("\n")
