# SPDX-License-Identifier: MIT
"""add_figures: the figures as columns of a DataFrame, settings from columns or fixed."""

import numpy
import pandas
import pytest

import lcr_accuracy as lcr


@pytest.fixture
def frame():
    # An index that is not 0..n-1, to catch columns lined up by label instead of by position.
    return pandas.DataFrame(
        {
            "Z": [500.0, 1000.0, 5e7, 200.0],
            "f": [1e4, 1e3, 5e4, 0.0],
            "level": ["0.5", "1", "1", "1"],
            "mode": ["AC", "AC", "AC", "RDC"],
            "serial": ["a", "b", "c", "d"],
        },
        index=[40, 10, 30, 20],
    )


def test_figures_join_the_rows(frame):
    out = lcr.add_figures(
        frame,
        columns={"imp": "Z", "freq": "f", "test_volt": "level"},
        device="QUORIN",
        src_imp="10R",
        speed="medium",
        cable="1m",
        bias="Voltage",
        temperature=35,
        prefix="acc_",
    )
    assert list(out.columns) == list(frame.columns) + ["acc_" + n for n in lcr.FIGURES] + [
        "acc_defined"
    ]
    assert list(out.index) == list(frame.index)
    for label, row in out.iterrows():
        want = lcr.calculation("QUORIN", "10R", row["Z"], row["f"], row["level"], "medium",
                               "1m", "Voltage", row["mode"], 35)
        assert bool(row["acc_defined"]) == (want is not None)
        if want is not None:
            assert tuple(row["acc_" + n] for n in lcr.FIGURES) == tuple(want)
        else:
            assert numpy.isnan(row["acc_imp_acc"])
    assert "acc_imp_acc" not in frame.columns  # the frame given is left as it was


def test_settings_by_their_own_names():
    frame = pandas.DataFrame({name: [value] for name, value in zip(
        lcr.SETTINGS, ("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35))})
    out = lcr.add_figures(frame, threads=2)
    assert out.loc[0, "lower"] == 492.388 and out.loc[0, "defined"]


def test_missing_values_in_text_columns_are_failure_records(frame):
    frame.loc[10, "mode"] = None
    out = lcr.add_figures(frame, columns={"imp": "Z", "freq": "f", "test_volt": "level"},
                          device="QUORIN", src_imp="100R", speed="slow", cable="0m",
                          bias="Off", temperature=23)
    assert list(out["defined"]) == [True, False, True, True]


@pytest.mark.parametrize(
    "kwargs, error, words",
    [
        (dict(), ValueError, ["'device' (no column 'device')", "'bias'"]),
        (dict(columns={"imp": "impedance"}), ValueError, ["'impedance'"]),
        (dict(columns={"voltage": "level"}), ValueError, ["voltage"]),
        (dict(volts=1), TypeError, ["volts"]),
    ],
)
def test_settings_that_cannot_be_found_are_named(frame, kwargs, error, words):
    with pytest.raises(error) as caught:
        lcr.add_figures(frame, **kwargs)
    for word in words:
        assert word in str(caught.value)
