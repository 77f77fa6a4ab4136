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
