# SPDX-License-Identifier: MIT
"""The generated type stub of the compiled core lists what the core offers, with the same
parameters, kinds and defaults; the functions show real signatures and the package a clean dir()."""

import ast
import inspect
import json
import os
import subprocess

import pytest

import lcr_accuracy
from lcr_accuracy import _core


def stub():
    path = os.path.join(os.path.dirname(lcr_accuracy.__file__), "_core.pyi")
    with open(path, encoding="utf-8") as f:
        return ast.parse(f.read())


def declared(tree):
    """Top-level names of the stub: {name: [(parameter, kind, default)] or None}."""
    names = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            a = node.args
            positional = a.posonlyargs + a.args
            defaults = [inspect.Parameter.empty] * (len(positional) - len(a.defaults)) + [
                ast.literal_eval(d) for d in a.defaults
            ]
            params = [
                (p.arg, inspect.Parameter.POSITIONAL_OR_KEYWORD, d)
                for p, d in zip(positional, defaults)
            ]
            params += [
                (p.arg, inspect.Parameter.KEYWORD_ONLY,
                 inspect.Parameter.empty if d is None else ast.literal_eval(d))
                for p, d in zip(a.kwonlyargs, a.kw_defaults)
            ]
            # Overloads (calculation_array's, by as_dict) have the same parameters; a default
            # that one of them leaves out for its Literal is the other's.
            if names.get(node.name):
                before = names[node.name]
                assert [p[:2] for p in before] == [p[:2] for p in params], node.name
                params = [b if p[2] is inspect.Parameter.empty else p
                          for b, p in zip(before, params)]
            names[node.name] = params
        elif isinstance(node, ast.ClassDef):
            names[node.name] = None
        elif isinstance(node, ast.AnnAssign) and node.value is None:
            names[node.target.id] = None
    return names


def signature(function):
    return [(p.name, p.kind, p.default) for p in inspect.signature(function).parameters.values()]


def test_stub_matches_the_core():
    names = declared(stub())
    offered = {n for n in dir(_core) if not n.startswith("__")} | {"__version__"}
    assert set(names) == offered
    for name, params in names.items():
        if params is not None:
            assert signature(getattr(_core, name)) == params, name


def test_figures_in_the_stub_are_the_records_fields():
    figures = next(n for n in stub().body if isinstance(n, ast.ClassDef) and n.name == "Figures")
    fields = tuple(n.target.id for n in figures.body if isinstance(n, ast.AnnAssign))
    assert fields == lcr_accuracy.FIGURES == lcr_accuracy.Figures._fields


def test_every_function_of_the_package_has_a_signature_and_a_doc():
    for name in lcr_accuracy.__all__:
        value = getattr(lcr_accuracy, name)
        if inspect.isroutine(value):
            params = inspect.signature(value).parameters
            assert all(p.name.isidentifier() for p in params.values()), name
            assert value.__doc__ and value.__doc__.strip(), name


def test_settings_parameters_are_named_as_the_table_names_them():
    params = list(inspect.signature(lcr_accuracy.calculation).parameters)
    assert tuple(params) == lcr_accuracy.SETTINGS
    keywords = list(inspect.signature(lcr_accuracy.calculation_array).parameters)
    assert tuple(keywords[: len(lcr_accuracy.SETTINGS)]) == lcr_accuracy.SETTINGS


def test_dir_shows_the_package_not_its_imports():
    shown = dir(lcr_accuracy)
    for name in ("Any", "Mapping", "Optional", "TYPE_CHECKING", "math", "Dict", "Sequence"):
        assert name not in shown
    assert set(lcr_accuracy.__all__) <= set(shown)


def test_the_model_operations_take_the_arguments_the_operation_table_names():
    # The same operations answer in batch: their Python parameters are the table's arguments.
    cli = os.environ.get("LCR_CLI")
    if not cli:
        pytest.skip("LCR_CLI is not set (the path of lcr-accuracy-cli)")
    schema = json.loads(subprocess.run([cli, "schema"], check=True, capture_output=True,
                                       text=True).stdout)
    checked = 0
    for name, value in vars(_core).items():
        arguments = schema["$defs"].get(f"{name}.arguments", {}).get("prefixItems")
        # Of scalar arguments only: Python takes an object's members (budget's options) as
        # keywords of their own.
        if arguments is None or not inspect.isroutine(value) or any(
            a.get("type") not in ("number", "string", "boolean", "integer") and "enum" not in a
            for a in arguments
        ):
            continue
        table = [a["title"] for a in arguments]
        assert list(inspect.signature(value).parameters)[: len(table)] == table, name
        # And each is documented as the table describes it.
        for argument in arguments:
            assert f"{argument['title']}: {argument['description']}" in value.__doc__, name
        checked += 1
    assert checked >= 8
