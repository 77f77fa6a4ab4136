# SPDX-License-Identifier: MIT
"""lcr_accuracy.dask on a local cluster of two worker processes: a million logged rows answered
row for row as in one process."""

import os

import pandas
import pytest

import lcr_accuracy
from measurements import write_csv

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
import lcr_accuracy.dask  # noqa: E402  (after the skips: it needs dask)

ROWS = int(os.environ.get("LCR_DASK_ROWS", "1000000"))
BLOCK_BYTES = 4 * ROWS  # several partitions whatever the number of rows


@pytest.fixture(scope="module")
def csv_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("log") / "measurements.csv"
    write_csv(path, ROWS)
    return path


@pytest.fixture(scope="module")
def client():
    # Loopback only, no dashboard.
    with distributed.LocalCluster(
        n_workers=2,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
        silence_logs=40,
    ) as cluster, distributed.Client(cluster) as client:
        yield client


def read(path, reader, **kwargs):
    return reader(path, float_precision="round_trip", **kwargs)


def test_cluster_answers_row_for_row(csv_file, client):
    single = lcr_accuracy.add_figures(read(csv_file, pandas.read_csv))
    frame = read(csv_file, dd.read_csv, blocksize=BLOCK_BYTES)
    assert frame.npartitions >= 4
    lazy = lcr_accuracy.dask.add_figures(frame)
    assert list(lazy.columns) == list(single.columns)
    on_cluster = client.compute(lazy).result()
    assert len(client.scheduler_info()["workers"]) == 2
    pandas.testing.assert_frame_equal(on_cluster.reset_index(drop=True), single)
    # the log reaches every road
    assert 0.2 < single["defined"].mean() < 0.9


def test_settings_fixed_and_renamed(csv_file, client):
    frame = read(csv_file, dd.read_csv, blocksize=BLOCK_BYTES).rename(columns={"imp": "Z"})
    lazy = lcr_accuracy.dask.add_figures(frame.head(1000, compute=False), columns={"imp": "Z"},
                                         device="QUORIN", prefix="a_")
    got = client.compute(lazy).result()
    want = lcr_accuracy.add_figures(got[list(frame.columns)], columns={"imp": "Z"},
                                    device="QUORIN", prefix="a_")
    pandas.testing.assert_frame_equal(got, want)


def test_missing_settings_are_named_before_computing(csv_file):
    frame = read(csv_file, dd.read_csv).drop(columns=["bias"])
    with pytest.raises(ValueError, match="'bias'"):
        lcr_accuracy.dask.add_figures(frame)


def test_sweeps_annotated_file_by_file_as_in_one_process(client):
    data = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "readers")
    names = ["inductor-sma.s1p", "inductor-v2.s1p", "capacitor-zri.z1p", "script-inductor.csv"]
    paths = [os.path.join(data, n) for n in names]
    sweeps = lcr_accuracy.dask.read_sweeps(paths)
    assert sweeps.npartitions == len(paths)
    lazy = lcr_accuracy.dask.annotate(sweeps, part="inductor", device="PELKAR")
    on_cluster = client.compute(lazy).result().reset_index(drop=True)
    single = pandas.concat(
        [
            lcr_accuracy.annotate(
                lcr_accuracy.read_sweep(p).assign(file=p), part="inductor", device="PELKAR"
            )
            for p in paths
        ],
        ignore_index=True,
    )
    pandas.testing.assert_frame_equal(on_cluster, single)
    assert set(on_cluster["file"]) == set(paths)
    assert "Ls_lower" in on_cluster and "verdict" in on_cluster
