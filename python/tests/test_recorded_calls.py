# SPDX-License-Identifier: MIT
"""budget and advise answer (or raise) what data/budget_advise_answers.json records for each call
of budget_advise_calls.py: the arguments they take, their errors' types and texts, and their
answers' members, kinds of value and numbers stay as they were."""

import json

import pytest

from budget_advise_calls import CALLS, RECORD, run

with open(RECORD, encoding="utf-8") as f:
    RECORDED = {r["call"]: {k: v for k, v in r.items() if k != "call"} for r in json.load(f)}


def test_every_call_is_recorded():
    assert sorted(RECORDED) == sorted(CALLS)


@pytest.mark.parametrize("call", CALLS)
def test_a_call_answers_as_recorded(call):
    assert run(call) == RECORDED[call]
