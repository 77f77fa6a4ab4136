# SPDX-License-Identifier: MIT
"""Calls of budget and advise, each with what it answers (or raises), recorded in
data/budget_advise_answers.json, so that a change to how the module reaches the service keeps
the arguments it takes, its errors and its answers. `python3 budget_advise_calls.py` (with the
built package on the path) writes the record anew; do so only for a change of answers meant."""

import json
import os

import numpy as np

import lcr_accuracy as lcr

RECORD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data",
                      "budget_advise_answers.json")

W = ("QUORIN", "100R", None, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35)
C = ("QUORIN", "100R", None, 1000, 1, "medium", "1m", "Off", "AC", 23)
P = ("PELKAR", "10R", None, 100000, 1, "slow", "0m", "Off", "AC", 23)
NF = {"value": 104.9, "unit": "nF", "d": 0.001}
UH = {"value": 10, "unit": "µH", "q": 30, "circuit": "series"}
R = [104.7e-9, 105.1e-9, 104.9e-9, 104.6e-9, 105.2e-9]
CYCLE = []
CYCLE.append(CYCLE)

# Python expressions, evaluated with the names above.
CALLS = [
    # budget: answers
    'lcr.budget(W, {"value": 500, "unit": "Ω"}, monte_carlo=False)',
    'lcr.budget(list(W), {"value": 500, "unit": "Ω", "phase": -30}, [], monte_carlo=False)',
    'lcr.budget(C, NF, [{"name": "rep", "kind": "readings", "readings": R}], '
    'decision={"nominal": 100e-9, "percent": 5, "rule": "non_binary", "in_tolerance": 0.9545}, '
    'trials=20000)',
    'lcr.budget(C, NF, None, quantity="D", monte_carlo=False)',
    'lcr.budget(C, NF, quantity="Cs", coverage=0.99, monte_carlo=False)',
    'lcr.budget(C, NF, quantity="ESR", monte_carlo=False)',
    'lcr.budget(C, NF, quantity="Rp", monte_carlo=False)',
    'lcr.budget(C, NF, quantity="theta", monte_carlo=False)',
    'lcr.budget(P, UH, quantity="Q", monte_carlo=False)',
    'lcr.budget(P, UH, quantity="Lp", monte_carlo=False)',
    'lcr.budget(C, NF, ({"kind": "resolution", "value": 0.01e-9}, '
    '{"kind": "compensation", "short_impedance": 0.01, "open_admittance": 1e-9}, '
    '{"name": "heat", "kind": "temperature", "coefficient": 30, "delta_t": 2}, '
    '{"name": "fixture", "kind": "free", "target": "impedance", "value": 0.05, '
    '"distribution": "triangular"}, '
    '{"kind": "free", "target": "phase", "value": 0.01, "distribution": "u_shaped"}, '
    '{"kind": "free", "value": 0.2e-9, "divisor": 2, "dof": 12}), monte_carlo=False)',
    'lcr.budget(C, NF, [{"kind": "free", "value": 0.5e-9, "dof": 3}], trials=5000, '
    'decision={"lower": 99e-9, "upper": 110e-9, "rule": "guard_banded", "r": 2, '
    '"process_sigma": 2e-9, "pfa": 0.01})',
    'lcr.budget(C, NF, decision={"upper": 110e-9, "rule": "simple"}, monte_carlo=False)',
    'lcr.budget(C, NF, decision=None, monte_carlo=False, trials=0)',
    'lcr.budget(C, {"value": np.float64(104.9), "unit": "nF", "d": np.float32(0.001)}, '
    '[{"kind": "free", "value": np.int64(1), "dof": True}], quantity="Z", monte_carlo=False)',
    'lcr.budget(("QUORIN", "100R", 0, "1000", 1, "medium", "1m", "Off", "AC", 23), NF, '
    'monte_carlo=False)',
    'lcr.budget(("QUORIN", "100R", None, 2e7, 1, "medium", "1m", "Off", "AC", 23), NF, '
    'monte_carlo=False)',
    'lcr.budget(C, {"value": 1, "unit": "MΩ"}, monte_carlo=False)',
    # budget: errors
    'lcr.budget(C, NF, [{"kind": "readings", "readings": R, "colour": 1}])',
    'lcr.budget(C, NF, [{"name": "x", "kind": "instrument"}])',
    'lcr.budget(C, NF, [{"kind": "free"}])',
    'lcr.budget(C, NF, [{"kind": "free", "value": "1"}])',
    'lcr.budget(C, NF, [{"kind": "readings", "readings": [1, "2"]}])',
    'lcr.budget(C, NF, [{"kind": "readings", "readings": 5}])',
    'lcr.budget(C, NF, [{"kind": "free", "target": "volume", "value": 1}])',
    'lcr.budget(C, NF, [{"kind": "free", "distribution": "cauchy", "value": 1}])',
    'lcr.budget(C, NF, [{"kind": "free", "value": 1}] * 65)',
    'lcr.budget(C, NF, ["row"])',
    'lcr.budget(C, NF, {"kind": "free"})',
    'lcr.budget(C, NF, quantity="X")',
    'lcr.budget(C, NF, quantity=5)',
    'lcr.budget(C, NF, trials=10**9)',
    'lcr.budget(C, NF, decision={"percent": 5})',
    'lcr.budget(C, NF, decision={"nominal": 1e-7, "percent": 5, "lower": 0})',
    'lcr.budget(C, NF, decision={"nominal": 1e-7, "percent": 0})',
    'lcr.budget(C, NF, decision={"rule": "simple"})',
    'lcr.budget(C, NF, decision={"upper": 1, "rule": "lenient"})',
    'lcr.budget(C, NF, decision={"upper": 1, "margin": 2})',
    'lcr.budget(C, NF, decision=[1])',
    'lcr.budget(C, {"value": 1, "unit": "nF", "circuit": "bridge"})',
    'lcr.budget(C, {"value": 1})',
    'lcr.budget(C, {"unit": "nF"})',
    'lcr.budget(C, {"value": "1k", "unit": "nF"})',
    'lcr.budget(C, {"value": 1, "unit": "nF", "colour": "red"})',
    'lcr.budget(C, {"value": 1, "unit": "furlong"})',
    'lcr.budget(C, "part")',
    'lcr.budget(C, object())',
    'lcr.budget(C, {1: 2})',
    'lcr.budget(C, NF, [{"kind": "free", "value": 1j}])',
    'lcr.budget(C[:5], NF)',
    'lcr.budget(5, NF)',
    'lcr.budget(("QUORIN", "100R", None, "1 kHz", 1, "medium", "1m", "Off", "AC", 23), NF)',
    'lcr.budget(C, NF, coverage=1.5, monte_carlo=False)',
    'lcr.budget(C, NF, coverage=float("nan"), monte_carlo=False)',
    'lcr.budget(C, NF, [{"kind": "free", "value": 1, "dof": 0}])',
    'lcr.budget(C, NF, [{"kind": "readings", "readings": [1e-7]}])',
    'lcr.budget(C, NF, trials=-1)',
    'lcr.budget((5, "100R", None, 1000, 1, "medium", "1m", "Off", "AC", 23), NF, '
    'monte_carlo=False)',
    'lcr.budget((["Q"], "100R", None, 1000, 1, True, "1m", None, "AC", 23), NF, '
    'monte_carlo=False)',
    'lcr.budget(C, NF, CYCLE)',
    'lcr.budget(C, NF, monte_carlo="yes")',
    # advise: answers
    'lcr.advise(C, NF, {"kind": "resolvable"})',
    'lcr.advise(C, NF, {"kind": "resolvable", "quantity": "D"}, None, None)',
    'lcr.advise(C, {"value": 100, "unit": "nF"}, {"kind": "accuracy", "percent": 0.001})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 0.2}, {"kind": "band", "from": 100, '
    '"to": 1e5, "count": 4}, ["src_imp"])',
    'lcr.advise(C, NF, {"kind": "ratio", "tolerance": 1, "ratio": 10}, {"kind": "preset"})',
    'lcr.advise(C, {"value": 22, "unit": "µF"}, {"kind": "ratio", "tolerance": 5}, '
    '{"kind": "preset", "preset": "capacitor_120Hz"})',
    'lcr.advise(P, UH, {"kind": "uncertainty", "percent": 1, "quantity": "Ls", '
    '"coverage": 0.99}, {"kind": "fixed"}, ("speed", "test_volt"))',
    'lcr.advise(C, NF, {"kind": "uncertainty", "percent": 0.5, "quantity": None})',
    'lcr.advise(list(C), {"value": np.float64(100), "unit": "nF"}, '
    '{"kind": "accuracy", "percent": np.int32(1)}, {"kind": "band", "from": 1e3, "to": 1e3})',
    # advise: errors
    'lcr.advise(C, NF, {"kind": "speed"})',
    'lcr.advise(C, NF, {"kind": "accuracy"})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1, "quantity": "D"})',
    'lcr.advise(C, NF, {"percent": 1})',
    'lcr.advise(C, NF, "accuracy")',
    'lcr.advise(C, NF, {"kind": "uncertainty", "percent": 1, "quantity": "X"})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, {"kind": "band", "from": 1e4, '
    '"to": 1e3})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, {"kind": "band", "from": 1, '
    '"to": 10, "count": 1.5})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, {"kind": "sweep"})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, {"kind": "fixed", "at": 1})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, 1000)',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, {"kind": "preset", '
    '"preset": "ceramic_9GHz"})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, {"kind": "preset", '
    '"preset": "inductor"})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, None, "speed")',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, None, [1])',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, None, ["colour"])',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, {"kind": "band", "from": 100, '
    '"to": 1e5}, ["freq"])',
    'lcr.advise(C, {"value": 1, "unit": "nF", "q": 5, "d": 1}, {"kind": "accuracy", '
    '"percent": 1})',
    'lcr.advise(C, {"value": -1, "unit": "nF"}, {"kind": "accuracy", "percent": 1})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, None, {"speed": 1})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": set()})',
    'lcr.advise(C, NF, {2: "accuracy"})',
    'lcr.advise(C[:9], NF, {"kind": "accuracy", "percent": 1})',
    'lcr.advise(C, NF, {"kind": "accuracy", "percent": 1}, None, CYCLE)',
]


def run(call, names=None):
    """What the call answers, as text: its answer's repr, or the error's type and message; the
    call is evaluated with `names` (this module's by default)."""
    scope = names if names is not None else globals()
    try:
        return {"answer": repr(eval(call, scope))}  # pylint: disable=eval-used
    except Exception as e:  # pylint: disable=broad-except
        return {"error": f"{type(e).__name__}: {e}"}


def record():
    return [dict(call=call, **run(call)) for call in CALLS]


if __name__ == "__main__":
    with open(RECORD, "w", encoding="utf-8") as f:
        json.dump(record(), f, ensure_ascii=False, indent=1)
        f.write("\n")
