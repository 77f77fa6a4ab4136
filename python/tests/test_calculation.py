# SPDX-License-Identifier: MIT
"""calculation: the figures of one point, the failure record as None, the settings' forms."""

import math

import numpy
import pytest

import lcr_accuracy
from lcr_accuracy import Figures, calculation

WORKED = ("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35)


@pytest.mark.parametrize(
    "settings, figures",
    [
        (WORKED, (1.492, 1.522, 0.88, 507.612, 492.388, 0.8551, 0.01536)),
        # the lower limit is stored just below a half and rounds down
        (
            ("QUORIN", "100R", 1000, 1000, 1, "slow", "0m", "Off", "AC", 23),
            (0.05, 0.08, 0.054, 1000.801, 999.198, 0.02873, 0.00094),
        ),
        # a no-guarantee row answers numbers
        (
            ("QUORIN", "100R", 50000000, 50000, 1, "slow", "0m", "Off", "AC", 23),
            (20.0, 20.05, 11.509, 60025000.001, 39974999.998, 11.45916, 0.20362),
        ),
        (
            ("PELKAR", "10R", 0.01, 1000, 1, "slow", "0m", "Off", "AC", 23),
            (7.0, 7.03, 4.036, 0.011, 0.009, 4.0107, 0.07055),
        ),
        (
            ("nobody", "100R", 1000, 0, 1, "slow", "0m", "Off", "RDC", 23),
            (0.1, 0.13, 0.082, 1001.301, 998.699, 0.05736, 0.00144),
        ),
    ],
)
def test_points_answer_their_figures(settings, figures):
    answer = calculation(*settings)
    assert isinstance(answer, Figures)
    assert tuple(answer) == figures
    assert answer._fields == lcr_accuracy.FIGURES
    assert answer.imp_acc == figures[0]


def replaced(index, value):
    settings = list(WORKED)
    settings[index] = value
    return tuple(settings)


@pytest.mark.parametrize(
    "settings",
    [
        replaced(8, "ac"),  # texts match with their case
        replaced(5, "Medium"),
        replaced(6, "1M"),
        replaced(7, "voltage"),
        replaced(1, "100r"),
        replaced(4, 0),  # no test signal
        replaced(4, 10.5),
        replaced(2, "500R"),  # a unit letter is no number
        replaced(2, "1k"),
        replaced(2, None),  # neither number nor text
        replaced(3, True),
        replaced(3, numpy.True_),
        replaced(9, [35]),
        replaced(8, 1),  # a text setting that is not a text
        replaced(0, None),
        replaced(2, float("nan")),
        replaced(2, "nan"),
        replaced(2, math.inf),
        replaced(3, 10**400),  # an int beyond any double
        ("PELKAR", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23),  # above 300 kHz
        ("QUORIN", "100R", 1e9, 0, 1, "slow", "0m", "Off", "RDC", 23),
        replaced(0, "\ud800"),  # a str that has no UTF-8 form
    ],
)
def test_failure_record_is_none(settings):
    assert calculation(*settings) is None


@pytest.mark.parametrize(
    "index, value",
    [
        (2, "500"),
        (2, " 500 "),
        (3, "1e4"),
        (2, numpy.float32(500)),
        (2, numpy.int64(500)),
        (3, numpy.uint16(10000)),
        (9, numpy.array(35)),  # an array without dimension is its item
        (2, 500.0),
    ],
)
def test_numbers_in_other_forms_read_as_numbers(index, value):
    assert calculation(*replaced(index, value)) == calculation(*WORKED)


@pytest.mark.parametrize("form", [bytes, numpy.bytes_, bytearray])
@pytest.mark.parametrize("index", range(10))
def test_bytes_read_as_their_utf8_text(form, index):
    assert calculation(*replaced(index, form(str(WORKED[index]).encode()))) == calculation(*WORKED)


def test_bytes_that_are_not_utf8_are_no_text():
    # As a str that cannot be encoded: no text the settings list, so the failure record.
    assert calculation(*replaced(6, b"1m\xff")) is None
    assert "not one of" in lcr_accuracy.assessment(*replaced(6, b"\xc0\xae"))["reasons"][0]


def test_str_subclasses_are_texts():
    assert calculation(*replaced(8, numpy.str_("AC"))) == calculation(*WORKED)


def test_keywords_name_the_settings():
    assert calculation(**dict(zip(lcr_accuracy.SETTINGS, WORKED))) == calculation(*WORKED)


def test_printed_line_goes_to_sys_stdout(capsys):
    assert calculation("QUORIN", "10R", 200, 0, 1, "slow", "0m", "Off", "RDC", 23) is None
    assert capsys.readouterr().out == "No measurement range identified!\n"


def test_wrong_number_of_settings_is_type_error():
    with pytest.raises(TypeError):
        calculation(*WORKED[:9])
