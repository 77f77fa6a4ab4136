# SPDX-License-Identifier: MIT
"""advise: the fastest settings that meet what a part needs, as a dict."""

import math

import pytest

import lcr_accuracy as lcr

AT_1K = ("QUORIN", "100R", None, 1000, 1, "medium", "0m", "Off", "AC", 23)


def test_esr_of_100nF_is_resolved_only_at_slow_speed_1V_and_100_ohm():
    a = lcr.advise(AT_1K, {"value": 100, "unit": "nF", "d": 0.001}, {"kind": "resolvable"})
    assert [(p["settings"]["speed"], p["settings"]["src_imp"], p["settings"]["test_volt"])
            for p in a["proposals"]] == [("slow", "100R", 1.0)]
    p = a["proposals"][0]
    # The divider of the 100 Ω source and the part, written out here in complex numbers.
    z = 1 / (2j * math.pi * 1000 * 100e-9 * complex(0.001, 1) / 1j)
    assert p["part_voltage"] == pytest.approx(abs(z / (100 + z)), rel=1e-9)
    assert a["limit"] is None


def test_an_unmet_target_answers_the_best_and_what_limits_it():
    a = lcr.advise(AT_1K, {"value": 100, "unit": "nF"}, {"kind": "accuracy", "percent": 0.001})
    assert a["proposals"] == []
    assert a["best"]["result"]["abs_acc"] == 0.08
    assert "above the 0.001 % asked" in a["limit"]


@pytest.mark.parametrize(
    "frequency, pins, message",
    [
        ({"kind": "band", "from": 1e6, "to": 1e3}, None, "is empty"),
        ({"kind": "band", "from": 1e3, "to": 1e4}, ["freq"], "the frequency is pinned"),
        (None, ["imp"], "no setting to pin"),
    ],
)
def test_contradictions_are_value_errors(frequency, pins, message):
    with pytest.raises(ValueError, match=message):
        lcr.advise(AT_1K, {"value": 100, "unit": "nF"}, {"kind": "accuracy", "percent": 1},
                   frequency, pins)


def test_u_target_matches_the_budgets_of_every_setting_picked_by_hand():
    part = {"value": 100, "unit": "nF", "d": 0.01}
    a = lcr.advise(AT_1K, part, {"kind": "uncertainty", "percent": 0.3})
    assert a["uncertainty_of"] == "Cp"
    # Each guaranteed setting's budget, U in percent of Cp, and per speed the smallest.
    best = {}
    for source in ("10R", "100R"):
        for speed in ("fast", "medium", "slow"):
            for level in (0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10):
                s = ("QUORIN", source, None, 1000, level, speed, "0m", "Off", "AC", 23)
                at = list(s)
                at[2] = 1 / (2 * math.pi * 1000 * 100e-9) / math.hypot(1, 0.01)
                if lcr.assessment(*at)["verdict"] != "guaranteed":
                    continue
                b = lcr.budget(s, part, monte_carlo=False)
                u = b["expanded"] / abs(b["value"]) * 100
                if u <= 0.3 and u < best.get(speed, (math.inf,))[0]:
                    best[speed] = (u, source, level)
    assert "fast" not in best
    got = {p["settings"]["speed"]: (p["figure"], p["settings"]["src_imp"],
                                     p["settings"]["test_volt"]) for p in a["proposals"]}
    assert got.keys() == best.keys()
    for speed, (u, source, level) in best.items():
        assert got[speed] == (pytest.approx(u, rel=1e-12), source, level)
