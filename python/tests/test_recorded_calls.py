# SPDX-License-Identifier: MIT
"""budget, advise and assessment answer (or raise) what data/budget_advise_answers.json and
data/assessment_answers.json record for each call of budget_advise_calls.py and
assessment_calls.py: the arguments they take, their errors' types and texts, and their answers'
members, kinds of value and numbers stay as they were."""

import json

import pytest

import assessment_calls
import budget_advise_calls
from budget_advise_calls import run

CORPORA = {"budget_advise": budget_advise_calls, "assessment": assessment_calls}


def recorded(corpus):
    with open(corpus.RECORD, encoding="utf-8") as f:
        return {r["call"]: {k: v for k, v in r.items() if k != "call"} for r in json.load(f)}


RECORDED = {name: recorded(corpus) for name, corpus in CORPORA.items()}


@pytest.mark.parametrize("name", CORPORA)
def test_every_call_is_recorded(name):
    assert sorted(RECORDED[name]) == sorted(CORPORA[name].CALLS)


@pytest.mark.parametrize(
    "name, call", [(name, call) for name, corpus in CORPORA.items() for call in corpus.CALLS])
def test_a_call_answers_as_recorded(name, call):
    assert run(call, vars(CORPORA[name])) == RECORDED[name][call]
