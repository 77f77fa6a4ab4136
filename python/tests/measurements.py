# SPDX-License-Identifier: MIT
"""Generated measurement logs: the ten settings per row, as a test station's log might hold them,
with a share of rows outside the specified range and of unknown texts."""

import numpy

COLUMNS = ("serial", "device", "src_imp", "imp", "freq", "test_volt", "speed", "cable", "bias",
           "mode", "temperature")


def settings(rows, seed=11):
    """A dict of one NumPy array per setting (and a serial number per row)."""
    rng = numpy.random.default_rng(seed)
    return {
        "serial": numpy.arange(rows, dtype=numpy.int64) + 100_000,
        "device": rng.choice(["PELKAR", "QUORIN", "quorin"], rows, p=[0.45, 0.5, 0.05]),
        "src_imp": rng.choice(["10R", "100R"], rows, p=[0.3, 0.7]),
        "imp": numpy.round(10 ** rng.uniform(-2.2, 8.2, rows), 6),
        "freq": numpy.round(10 ** rng.uniform(0.5, 7.1, rows), 3),
        "test_volt": numpy.round(rng.uniform(0.005, 10.5, rows), 4),
        "speed": rng.choice(["slow", "medium", "fast", "Fast"], rows, p=[0.3, 0.4, 0.29, 0.01]),
        "cable": rng.choice(["0m", "1m"], rows),
        "bias": rng.choice(["Off", "Voltage", "Current"], rows),
        "mode": rng.choice(["AC", "RDC"], rows, p=[0.85, 0.15]),
        "temperature": numpy.round(rng.uniform(10, 45, rows), 2),
    }


def write_csv(path, rows, seed=11):
    """Writes `rows` generated rows with a header to `path`."""
    import pandas

    pandas.DataFrame(settings(rows, seed), columns=list(COLUMNS)).to_csv(path, index=False)


def test_plan(rows):
    """The settings of a test plan, as bench/cli/batch-throughput generates them: both models and
    sources, AC and RDC, every speed, cable and bias, usual test frequencies, impedances across
    the measurement ranges; one row in a hundred with an unknown mode."""
    i = numpy.arange(rows)
    odd = i % 2 == 1
    pick = lambda values, k: numpy.array(values)[k]  # noqa: E731
    mode = pick(["AC", "AC", "AC", "RDC"], i % 4)
    mode[i % 100 == 99] = "DC"
    return {
        "device": pick(["QUORIN", "PELKAR"], (i // 2) % 2),
        "src_imp": numpy.where(odd, "10R", "100R"),
        "imp": numpy.where(odd, 0.05 + (i % 89), 10.0 + (i % 9973) * 37),
        "freq": pick([20.0, 100, 120, 1000, 10000, 20000, 100000], i % 7),
        "test_volt": 0.1 + (i % 19) * 0.1,
        "speed": pick(["slow", "medium", "fast"], i % 3),
        "cable": pick(["0m", "1m"], i % 2),
        "bias": pick(["Off", "Voltage", "Current"], i % 3),
        "mode": mode,
        "temperature": (15.0 + (i % 21)),
    }
