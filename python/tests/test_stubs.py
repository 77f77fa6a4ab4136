# SPDX-License-Identifier: MIT
"""The type stub of the compiled core lists what the core offers, with the same parameters."""

import ast
import os
import re

import lcr_accuracy
from lcr_accuracy import _core


def stub():
    path = os.path.join(os.path.dirname(lcr_accuracy.__file__), "_core.pyi")
    with open(path, encoding="utf-8") as f:
        return ast.parse(f.read())


def declared(tree):
    """Top-level names of the stub: {name: parameter names or None for a non-function}."""
    names = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            a = node.args
            names[node.name] = [p.arg for p in a.posonlyargs + a.args + a.kwonlyargs]
        elif isinstance(node, ast.ClassDef):
            names[node.name] = None
        elif isinstance(node, ast.AnnAssign) and node.value is None:
            names[node.target.id] = None
    return names


def parameters(function):
    """Parameter names from the signature line pybind11 writes into the docstring."""
    first = function.__doc__.splitlines()[0]
    inside = first[first.index("(") + 1 : first.rindex(")")]
    return [m.group(1) for m in re.finditer(r"(\w+):", inside)]


def test_stub_matches_the_core():
    names = declared(stub())
    offered = {n for n in dir(_core) if not n.startswith("_")} | {"__version__"}
    assert set(names) == offered
    for name, params in names.items():
        if params is not None:
            assert parameters(getattr(_core, name)) == params, name


def test_figures_in_the_stub_are_the_records_fields():
    figures = next(n for n in stub().body if isinstance(n, ast.ClassDef) and n.name == "Figures")
    fields = tuple(n.target.id for n in figures.body if isinstance(n, ast.AnnAssign))
    assert fields == lcr_accuracy.FIGURES == lcr_accuracy.Figures._fields
