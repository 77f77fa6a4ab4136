# SPDX-License-Identifier: MIT
"""The module offers exactly the settings of the service's description of a point."""

import inspect
import json
import os
import re
import subprocess

import pytest

import lcr_accuracy
from lcr_accuracy import _core


def description():
    """The settings as the service describes them for the page (lcr-describe's output)."""
    build = os.environ.get("LCR_BUILD_DIR")
    describe = build and os.path.join(build, "app", "lcr-describe")
    if not describe or not os.path.exists(describe):
        pytest.skip("LCR_BUILD_DIR does not hold app/lcr-describe")
    text = subprocess.run([describe], capture_output=True, text=True, check=True).stdout
    listed = re.search(r"export const SETTINGS = (\[.*?\n\]) as const;", text, re.S)
    return json.loads(listed.group(1))


def described_settings():
    return tuple(row["name"] for row in description())


def parameters(function):
    return list(inspect.signature(function).parameters)


def test_settings_are_the_described_ones():
    assert lcr_accuracy.SETTINGS == _core.SETTINGS == described_settings()


@pytest.mark.parametrize("name", ["calculation", "assessment", "calculation_array"])
def test_each_operation_takes_the_settings_first_by_their_names(name):
    settings = list(described_settings())
    assert parameters(getattr(_core, name))[: len(settings)] == settings


def test_the_pandas_form_reads_a_column_per_setting():
    pandas = pytest.importorskip("pandas")
    settings = described_settings()
    row = {s["name"]: s.get("default", s["defaultText"]) for s in description()}
    frame = pandas.DataFrame([row])
    assert bool(lcr_accuracy.add_figures(frame)["defined"][0])
    for missing in settings:
        if missing in lcr_accuracy.OPTIONAL_SETTINGS:
            assert bool(lcr_accuracy.add_figures(frame.drop(columns=[missing]))["defined"][0])
            continue
        with pytest.raises(ValueError, match=f"'{missing}'"):
            lcr_accuracy.add_figures(frame.drop(columns=[missing]))
