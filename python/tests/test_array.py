# SPDX-License-Identifier: MIT
"""calculation_array: row for row what calculation answers, in every form the settings come in;
bad arrays as errors naming the argument."""

import math
import os
import threading

import numpy
import pytest

import lcr_accuracy as lcr
from lcr_accuracy import SETTINGS, calculation, calculation_array

# Rows that reach every road: figures, the failure record, texts and numbers in odd forms.
ROWS = [
    ("QUORIN", "100R", 500, 10000, 0.5, "medium", "1m", "Voltage", "AC", 35),
    ("QUORIN", "100R", 1000, 1000, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 5e7, 5e4, 1, "slow", "0m", "Off", "AC", 23),
    ("PELKAR", "10R", 0.01, 1000, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "10R", 0.01, 1000, 1, "fast", "1m", "Current", "AC", 19),
    ("QUORIN", "100R", 1000, 0, 1, "slow", "0m", "Off", "RDC", 23),
    ("QUORIN", "100R", 1e8, 0, 10, "slow", "0m", "Off", "RDC", 30),
    ("QUORIN", "100R", 1e8 + 1, 0, 1, "slow", "0m", "Off", "RDC", 23),
    ("QUORIN", "10R", 200, 0, 1, "slow", "0m", "Off", "RDC", 23),
    ("PELKAR", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, 500000, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, 10000, 0, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, 10000, 10.5, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 0.5, 4, 0.001, "fast", "1m", "Current", "AC", 5),  # beyond 100 %
    ("quorin", "100R", 500, 1e4, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, 1e4, 1, "Slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, 1e4, 1, "slow", "2m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, 1e4, 1, "slow", "0m", "off", "AC", 23),
    ("QUORIN", "100R", 500, 1e4, 1, "slow", "0m", "Off", "DC", 23),
    ("QUORIN", "1R", 500, 1e4, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", math.nan, 1e4, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, math.inf, 1, "slow", "0m", "Off", "AC", 23),
    ("QUORIN", "100R", 500, 1e4, 1, "slow", "0m", "Off", "AC", -math.inf),
    ("QUORIN", "100R", 1000, math.nan, 1, "slow", "0m", "Off", "RDC", 23),
    ("QUORIN", "100R", 500, 1e4, 1, "slow", "0m", "Off", "AC", math.nan),
    ("QUORIN", "100R", -500, 1e4, 1, "slow", "0m", "Off", "AC", 23),
    ("", "", 0, 0, 0, "", "", "", "", 0),
    ("QUORIN\u00b5", "100R", 500, 1e4, 1, "slow", "0m", "Off", "AC", 23),
]


def expected(rows):
    """calculation's answer for each row, as (figures or None)."""
    return [calculation(*row) for row in rows]


def answers(records):
    """The rows of a structured answer as calculation's answers."""
    out = []
    for record in records:
        if record["defined"]:
            out.append(lcr.Figures(*(float(record[name]) for name in lcr.FIGURES)))
        else:
            assert all(math.isnan(record[name]) for name in lcr.FIGURES)
            out.append(None)
    return out


def columns(rows):
    return [list(column) for column in zip(*rows)]


def test_rows_answer_as_calculation_does():
    got = answers(calculation_array(*[numpy.array(c) for c in columns(ROWS)]))
    assert got == expected(ROWS)
    assert got[0] is not None and got[-2] is None  # both kinds are in the table


@pytest.mark.parametrize(
    "form",
    [
        pytest.param(lambda c: c, id="lists"),
        pytest.param(lambda c: numpy.array(c, dtype=object), id="objects"),
        pytest.param(
            lambda c: numpy.array(c).astype("S") if isinstance(c[0], str) else numpy.array(c),
            id="bytes",
        ),
        pytest.param(
            lambda c: numpy.array(c).astype(">U12") if isinstance(c[0], str) else numpy.array(c),
            id="big-endian",
        ),
        pytest.param(lambda c: numpy.array(c)[::-1][::-1], id="views"),
        pytest.param(lambda c: numpy.array([str(x) for x in c]), id="all-texts"),
    ],
)
def test_every_array_form_gives_the_same_rows(form):
    plain = [r for r in ROWS if "\u00b5" not in r[0]]  # bytes hold no micro sign
    assert answers(calculation_array(*[form(c) for c in columns(plain)])) == expected(plain)


def assert_same(got, want):
    """Equal records, NaN figures included."""
    assert got.dtype == want.dtype
    for name in want.dtype.names:
        numpy.testing.assert_array_equal(got[name], want[name])


def test_numbers_of_other_dtypes_read_as_their_values():
    rows = 5
    base = dict(zip(SETTINGS, ROWS[0]))
    want = calculation_array(**{**base, "imp": numpy.full(rows, 500.0)})
    for dtype in ("int16", "uint32", "int64", "float32"):
        got = calculation_array(**{**base, "imp": numpy.full(rows, 500, dtype=dtype)})
        assert_same(got, want)


def test_object_columns_take_each_value_as_calculation_does():
    values = [500, "500", b"500", None, True, numpy.float64(500), "abc", 1.5e3, math.nan, [1]]
    rows = [("QUORIN", "100R", v, 1e4, 1, "slow", "0m", "Off", "AC", 23) for v in values]
    texts = ["AC", None, 1, b"AC", "AC", "AC", "RDC", "AC", "AC", "AC"]
    rows = [r[:8] + (m,) + r[9:] for r, m in zip(rows, texts)]
    got = answers(calculation_array(*[numpy.array(c, dtype=object) for c in columns(rows)]))
    assert got == expected(rows)


@pytest.mark.parametrize(
    "form",
    [
        pytest.param(lambda c: numpy.array([x.encode() for x in c], dtype=object), id="objects"),
        pytest.param(lambda c: [numpy.bytes_(x.encode()) for x in c], id="numpy-bytes"),
    ],
)
def test_bytes_read_as_their_utf8_text(form):
    # Every setting as a text, numbers included, then the same as UTF-8 bytes.
    texts = [[str(x) for x in c] for c in columns(ROWS)]
    want = answers(calculation_array(*[numpy.array(c, dtype=object) for c in texts]))
    assert answers(calculation_array(*[form(c) for c in texts])) == want
    one = calculation_array(**{**BASE, "cable": numpy.array([b"1m"], dtype=object)})
    assert answers(one) == [calculation(*ROWS[0])]
    assert answers(calculation_array(**{**BASE, "cable": b"1m"})) == [calculation(*ROWS[0])]


def test_a_memoryview_is_read_as_the_array_it_views():
    imp = numpy.array([500.0, 1000.0, 1e9])
    want = calculation_array(**{**BASE, "imp": imp})
    assert_same(calculation_array(**{**BASE, "imp": memoryview(imp)}), want)
    with pytest.raises(TypeError, match="'cable'.*uint8"):
        calculation_array(**{**BASE, "cable": memoryview(b"1m")})


def test_single_values_stand_for_every_row():
    imp = numpy.array([500.0, 1000.0, 1e9])
    got = calculation_array("QUORIN", "100R", imp, 1e4, "0.5", "medium", "1m", "Voltage", "AC",
                            numpy.float32(35))
    assert answers(got) == [
        calculation("QUORIN", "100R", z, 1e4, 0.5, "medium", "1m", "Voltage", "AC", 35)
        for z in imp
    ]
    assert len(calculation_array(*ROWS[0])) == 1


def test_dict_form_holds_the_same_columns():
    cols = [numpy.array(c) for c in columns(ROWS)]
    records = calculation_array(*cols)
    arrays = calculation_array(*cols, as_dict=True)
    assert list(arrays) == list(lcr.FIGURES) + ["defined"]
    for name, column in arrays.items():
        numpy.testing.assert_array_equal(column, records[name])
    assert arrays["defined"].dtype == bool and arrays["imp_acc"].dtype == numpy.float64


def random_columns(rows, seed=7):
    rng = numpy.random.default_rng(seed)
    return dict(
        device=rng.choice(["PELKAR", "QUORIN", "other"], rows),
        src_imp=rng.choice(["10R", "100R"], rows),
        imp=10 ** rng.uniform(-2.5, 8.5, rows),
        freq=10 ** rng.uniform(0, 7.2, rows),
        test_volt=rng.uniform(0, 11, rows),
        speed=rng.choice(["slow", "medium", "fast"], rows),
        cable=rng.choice(["0m", "1m"], rows),
        bias=rng.choice(["Off", "Voltage", "Current"], rows),
        mode=rng.choice(["AC", "RDC"], rows, p=[0.8, 0.2]),
        temperature=rng.uniform(0, 50, rows),
    )


def test_records_hold_nothing_but_their_fields():
    # The records' memory is not zeroed first: every byte of a record, its padding included,
    # comes from its row. Memory left full of ones just before is likely what they get.
    rows = 300_000
    cols = random_columns(rows)
    for _ in range(2):
        junk = numpy.full(rows * 64, 0xFF, dtype=numpy.uint8)
        del junk
        records = calculation_array(**cols)
        raw = records.view(numpy.uint8).reshape(rows, records.dtype.itemsize)
        covered = numpy.zeros(records.dtype.itemsize, dtype=bool)
        for name in records.dtype.names:
            field, at = records.dtype.fields[name][:2]
            covered[at:at + field.itemsize] = True
        assert not raw[:, ~covered].any()
        assert set(numpy.unique(raw[:, records.dtype.fields["defined"][1]])) <= {0, 1}


def test_threads_split_the_rows_without_changing_them():
    cols = random_columns(200_000)
    one = calculation_array(**cols)
    assert 0.2 < one["defined"].mean() < 0.9
    for threads in (3, 8, 0):
        assert_same(calculation_array(**cols, threads=threads), one)
    sample = numpy.random.default_rng(1).choice(len(one), 300, replace=False)
    rows = [tuple(cols[name][i].item() for name in SETTINGS) for i in sample]
    assert answers(one[sample]) == expected(rows)


def test_calls_from_several_python_threads_overlap_safely():
    cols = random_columns(50_000, seed=3)
    want = calculation_array(**cols)
    results = [None] * 4

    def work(k):
        results[k] = calculation_array(**cols, threads=2)

    pool = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    for got in results:
        assert_same(got, want)


# Run in a process of its own: its address space is limited once the module and NumPy are in,
# leaving room for the arrays but not for 64 threads' stacks (8 MiB each).
MANY_THREADS_UNDER_A_LIMIT = """
import resource, sys
import numpy
import lcr_accuracy as lcr
with open("/proc/self/status") as status:
    used = next(int(l.split()[1]) * 1024 for l in status if l.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (used + (256 << 20), resource.RLIM_INFINITY))
rows = 64 * 16384  # enough rows for 64 threads
imp = numpy.geomspace(1, 1e6, rows)
got = lcr.calculation_array("QUORIN", "100R", imp, 1000, 1, "medium", "0m", "Off", "AC", 23,
                            threads=64, as_dict=True)
picked = numpy.linspace(0, rows - 1, 7).astype(int)
print(repr([(float(imp[i]), float(got["abs_acc"][i]), bool(got["defined"][i])) for i in picked]))
"""


def test_many_threads_that_do_not_fit_give_the_rows_all_the_same():
    import ast
    import resource
    import subprocess
    import sys

    if "asan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("the sanitizer's shadow memory does not fit an address-space limit")

    def usual_stacks():
        resource.setrlimit(resource.RLIMIT_STACK, (8 << 20, 8 << 20))

    done = subprocess.run([sys.executable, "-c", MANY_THREADS_UNDER_A_LIMIT], capture_output=True,
                          text=True, preexec_fn=usual_stacks, check=False)
    assert done.returncode == 0, done.stderr
    for imp, abs_acc, defined in ast.literal_eval(done.stdout):
        want = calculation("QUORIN", "100R", imp, 1000, 1, "medium", "0m", "Off", "AC", 23)
        assert defined == (want is not None)
        if want is not None:
            assert abs_acc == want.abs_acc


def test_rows_print_no_lines(capfd):
    calculation_array("QUORIN", "10R", numpy.full(3, 200.0), 0, 1, "slow", "0m", "Off", "RDC", 23)
    assert capfd.readouterr().out == ""


def test_empty_arrays_give_empty_answers():
    got = calculation_array(*[numpy.array(c[:0]) for c in columns(ROWS)])
    assert len(got) == 0 and got.dtype.names == lcr.FIGURES + ("defined",)


BASE = dict(zip(SETTINGS, ROWS[0]))


@pytest.mark.parametrize(
    "changes, error, words",
    [
        (dict(imp=numpy.ones(3), freq=numpy.ones(4)), ValueError, ["'freq'", "4", "'imp'", "3"]),
        (dict(device=["QUORIN"] * 2, temperature=[1.0] * 3), ValueError, ["'temperature'"]),
        (dict(imp=numpy.ones((2, 2))), ValueError, ["'imp'", "one-dimensional"]),
        (dict(device=numpy.ones(3)), TypeError, ["'device'", "float64"]),
        (dict(mode=numpy.array([1, 2])), TypeError, ["'mode'"]),
        (dict(imp=numpy.array([True, False])), TypeError, ["'imp'", "bool"]),
        (dict(freq=numpy.array([1 + 2j])), TypeError, ["'freq'", "complex"]),
        (dict(temperature=numpy.array(["2020-01-01"], dtype="datetime64[D]")), TypeError,
         ["'temperature'"]),
        (dict(test_volt=numpy.zeros(2, dtype=[("a", "f8")])), TypeError, ["'test_volt'"]),
    ],
)
def test_bad_arrays_are_named(changes, error, words):
    with pytest.raises(error) as caught:
        calculation_array(**{**BASE, **changes})
    for word in words:
        assert word in str(caught.value)


@pytest.mark.parametrize("threads, error", [(-1, ValueError), (1.5, TypeError), ("2", TypeError)])
def test_bad_thread_counts(threads, error):
    with pytest.raises(error):
        calculation_array(**BASE, threads=threads)


def test_masked_cells_are_missing_settings():
    imp = numpy.ma.masked_array([500.0, 500.0], mask=[False, True])
    mode = numpy.ma.masked_array(["AC", "AC"], mask=[True, False])
    got = calculation_array(**{**BASE, "imp": imp})
    assert list(got["defined"]) == [True, False]
    assert list(calculation_array(**{**BASE, "mode": mode})["defined"]) == [False, True]


def test_other_python_threads_run_during_the_calculation():
    """The interpreter lock is released: the main thread keeps running while another computes."""
    import time

    cols = random_columns(3_000_000, seed=5)
    done = []

    def work():
        start = time.perf_counter()
        calculation_array(**cols)
        done.append(time.perf_counter() - start)

    worker = threading.Thread(target=work)
    stamps = [time.perf_counter()]
    worker.start()
    while worker.is_alive():
        time.sleep(0.001)
        stamps.append(time.perf_counter())
    worker.join()
    longest_pause = max(b - a for a, b in zip(stamps, stamps[1:]))
    # A held lock would stop this thread for the whole calculation.
    assert longest_pause < done[0] / 2, (longest_pause, done[0])
