# SPDX-License-Identifier: MIT
"""The JSON Schema that `lcr-accuracy-cli schema` prints, checked against real batch answers."""

import json
import os
import subprocess

import jsonschema
import pytest

CLI = os.environ["LCR_CLI"]
SETTINGS = ["QUORIN", "100R", 1000, 1000, 1, "medium", "0m", "Off", "AC", 23]
PART_SETTINGS = ["QUORIN", "100R", None, 1000, 1, "medium", "0m", "Off", "AC", 23]

SWEEP = "Frequency (Hz),|Z| (ohm),theta (deg)\n1000,0.5,0.7\n10000,0.51,7\n"
REEL = "Part;Nominal;Tolerance (%);Reading;D\nC1;100nF;5;99,9nF;0,001\nC2;100nF;1;103nF;0,001\n"

# At least one valid call of every operation batch answers; several where the answer has
# another shape (the failure record, no voltage row, an unresolved part).
CALLS = [
    ("calc_imp_cap", [1000, 1e-6, ""]),
    ("calc_imp_ind", [1000, 1e-3, "mH"]),
    ("calc_back_cap", [1000, 150, 160, "\u00b5F", 0.1]),
    ("calc_back_ind", [1000, 6, 7, "mH", 0.1]),
    ("calculation", SETTINGS),
    ("calculation", ["QUORIN", "100R", "1k", "1k", "500m", "slow", "1m", "Voltage", "AC", "35"]),
    ("calculation", ["QUORIN", "100R", 1000, 2e7, 1, "medium", "0m", "Off", "AC", 23]),
    ("assessment", SETTINGS),
    ("assessment", ["QUORIN", "100R", 1000, 1000, 20, "medium", "0m", "Off", "AC", 23]),
    ("assessment", ["QUORIN", "10R", 102, 1000, 5, "medium", "0m", "Off", "RDC", 23]),
    ("component", [PART_SETTINGS, {"value": 1, "unit": "\u00b5H", "q": 20}, None]),
    ("component", [PART_SETTINGS, {"value": 100, "unit": "nF", "d": 0.001}, {"percent": 5}]),
    ("component", [PART_SETTINGS, {"value": 1, "unit": "k\u03a9", "circuit": "series"},
                   {"percent": 1, "reading": 1001}]),
    ("budget", [PART_SETTINGS, {"value": 500, "unit": "\u03a9"},
                [{"kind": "free", "value": 1}], {"monte_carlo": False}]),
    ("budget", [PART_SETTINGS, {"value": 100, "unit": "nF", "d": 0.001}, [],
                {"quantity": "Cs", "decision": {"nominal": 1e-7, "percent": 5}}]),
    ("spans", [["QUORIN", "100R", 1, 1000, 1, "medium", "0m", "Off", "AC", 0],
               {"along": "inductance", "value": 1e-6, "from": 1000, "to": 1e6}, "abs_acc", 1]),
    ("spans", [SETTINGS, {"along": "level", "from": 0.01, "to": 5}, "abs_pha", 0.5]),
    ("advise", [PART_SETTINGS, {"value": 100, "unit": "nF", "d": 0.001},
                {"kind": "resolvable", "quantity": "ESR"}, None, None]),
    ("advise", [PART_SETTINGS, {"value": 1, "unit": "\u00b5H"}, {"kind": "accuracy", "percent": 1},
                {"kind": "band", "from": 1e3, "to": 1e6, "count": 4}, ["src_imp"]]),
    ("annotate", [PART_SETTINGS, {"name": "sweep.csv", "text": SWEEP}, {"part": "inductor"}]),
    ("annotate", [PART_SETTINGS, {"name": "sweep.csv", "text": SWEEP + "1e5,oops,1\n"}, None]),
    ("lot", [PART_SETTINGS, {"name": "reel.csv", "text": REEL}, {"rule": "simple"}]),
    ("getAccuracy", [1000, 1000, 1, "100R", "1K", "slow", 23, "0m", "Off", "QUORIN", "AC"]),
    ("getAccuracy", [1000, 1000, 1, "100R", "1K", "slow", 23, "0m", "Off", "QUORIN", "AC", True,
                     False]),
    ("isValidMeasurementPoint", [50, 100001, 1, "", "10R"]),
    ("getVoltageRange", ["100R", 5, 0]),
    ("getVoltageRange", ["100R", 50, 2]),
    ("getMinMaxFrequencyForSweepSettings", [1, 100, 100]),
    ("RangeToFloat", ["10K"]),
    ("FloatToRange", [2500]),
]

# Requests the schema refuses, each for one reason.
BAD_REQUESTS = [
    {"op": "calc_imp_cap", "args": ["1k", 1e-6, ""]},
    {"op": "calc_imp_cap", "args": [1000, 1e-6]},
    {"op": "calculation", "args": ["quorin", *SETTINGS[1:]]},
    {"op": "calculation", "args": SETTINGS[:9]},
    {"op": "component", "args": [PART_SETTINGS, {"value": 1, "unit": "nF", "colour": "red"}, None]},
    {"op": "spans", "args": [SETTINGS, {"along": "time", "from": 1, "to": 2}, "abs_acc", 1]},
    {"op": "grid", "args": [SETTINGS, {"quantity": "frequency", "from": 1, "to": 2,
                                       "count": 100001, "scale": "log"}, None, ["abs_acc"]]},
    {"op": "grid", "args": [SETTINGS, {"quantity": "frequency", "values": [1, 10], "count": 2},
                            None, ["abs_acc"]]},
    {"op": "grid", "args": [SETTINGS, {"quantity": "frequency", "values": []}, None, ["abs_acc"]]},
    {"op": "no_such_operation", "args": []},
]


@pytest.fixture(scope="module")
def schema():
    printed = subprocess.run([CLI, "schema"], check=True, capture_output=True, text=True).stdout
    document = json.loads(printed)
    jsonschema.Draft202012Validator.check_schema(document)
    return document


def validator(schema, ref=None):
    target = dict(schema) if ref is None else {"$ref": ref, "$defs": schema["$defs"]}
    return jsonschema.Draft202012Validator(target)


def batch(lines):
    text = "".join(json.dumps(line) + "\n" for line in lines)
    out = subprocess.run([CLI, "batch"], input=text, check=True, capture_output=True,
                         text=True).stdout
    return [json.loads(line) for line in out.splitlines()]


def test_real_requests_and_answers_follow_the_schema(schema):
    requests = [{"op": op, "args": args} for op, args in CALLS]
    request_schema = validator(schema)
    for request in requests:
        request_schema.validate(request)
    answers = batch(requests)
    assert len(answers) == len(requests)
    line_schema = validator(schema, "#/$defs/answer_line")
    for request, answer in zip(requests, answers):
        line_schema.validate(answer)
        assert "result" in answer, (request, answer)
        validator(schema, f"#/$defs/{request['op']}.answer").validate(answer["result"])


def test_every_operation_that_answers_json_is_exercised(schema):
    answered = {name[: -len(".answer")] for name in schema["$defs"] if name.endswith(".answer")}
    assert answered == {op for op, _ in CALLS}


@pytest.mark.parametrize("request_", BAD_REQUESTS, ids=lambda r: r["op"])
def test_the_schema_refuses_what_the_operations_refuse(schema, request_):
    assert not validator(schema).is_valid(request_)
    # The operation refuses it too: an error line, or the failure record of calculation.
    [answer] = batch([request_])
    if "result" in answer:
        assert answer["result"]["imp_acc"] == "undefined"
    else:
        assert answer["error"]["kind"] in ("arguments", "value", "missing_key")


def test_grid_requests_of_either_axis_form_follow_the_schema(schema):
    spaced = {"quantity": "frequency", "from": 1, "to": 2e7, "count": 150, "scale": "log"}
    given = {"quantity": "impedance", "values": [1e-3, 1, 1e9]}
    request_schema = validator(schema)
    for x, y in [(spaced, given), (given, None), ({**given, "quantity": "temperature"}, spaced)]:
        request_schema.validate({"op": "grid", "args": [SETTINGS, x, y, ["abs_acc"]]})


def test_error_lines_follow_the_schema(schema):
    answers = batch([{"op": "calc_imp_cap", "args": [0, 1, ""]}, {"op": "nothing", "args": []}])
    for answer in answers:
        validator(schema, "#/$defs/answer_line").validate(answer)
        assert "error" in answer


@pytest.fixture(scope="module")
def openapi():
    printed = subprocess.run([CLI, "schema", "--openapi"], check=True, capture_output=True,
                             text=True).stdout
    return json.loads(printed)


def component(document, name):
    return jsonschema.Draft202012Validator(
        {"$ref": f"#/components/schemas/{name}", "components": document["components"]})


def test_openapi_describes_the_pages_calls_and_their_real_answers(schema, openapi):
    assert openapi["openapi"].startswith("3.1")
    offered = {path.removeprefix("/api/") for path in openapi["paths"]}
    # The page is offered the service's operations, not the model's own functions.
    assert {"calculation", "assessment", "grid", "spans", "annotate"} <= offered
    assert not offered & {"getAccuracy", "RangeToFloat", "getVoltageRange"}
    for name in openapi["components"]["schemas"]:
        jsonschema.Draft202012Validator.check_schema(openapi["components"]["schemas"][name])
    calls = [(op, args) for op, args in CALLS if op in offered]
    answers = batch([{"op": op, "args": args} for op, args in calls])
    for (op, args), answer in zip(calls, answers):
        post = openapi["paths"][f"/api/{op}"]["post"]
        body = post["requestBody"]["content"]["application/json"]["schema"]["$ref"]
        component(openapi, body.rsplit("/", 1)[1]).validate(args)
        ok = post["responses"]["200"]["content"]["application/json"]["schema"]["$ref"]
        component(openapi, ok.rsplit("/", 1)[1]).validate(answer["result"])
    for op in offered:
        assert set(openapi["paths"][f"/api/{op}"]["post"]["responses"]) >= {"200", "400", "404"}


def test_batch_help_lists_every_operation_it_answers_with_its_arguments(schema):
    shown = subprocess.run([CLI, "batch", "--help"], check=True, capture_output=True,
                           text=True).stdout
    for name, definition in schema["$defs"].items():
        if not name.endswith(".answer"):
            continue
        op = name[: -len(".answer")]
        assert f"\n  {op} " in shown, op
        for argument in schema["$defs"][f"{op}.arguments"].get("prefixItems", []):
            if "title" in argument and op not in ("calculation", "assessment"):
                assert f"{argument['title']}: " in shown, (op, argument["title"])
    # The settings' valid texts, once, for every operation that takes them.
    for choice in ("PELKAR", "QUORIN", "10R", "100R", "slow", "Voltage", "RDC"):
        assert f'"{choice}"' in shown, choice
