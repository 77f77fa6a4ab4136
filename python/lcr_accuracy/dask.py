# SPDX-License-Identifier: MIT
"""The calculation over a Dask DataFrame, partition by partition, on whatever cluster runs it.

>>> import dask.dataframe as dd
>>> from distributed import Client
>>> import lcr_accuracy.dask
>>> client = Client("tcp://scheduler:8786")        # or Client(LocalCluster(n_workers=2))
>>> frame = dd.read_csv("measurements-*.csv")
>>> lcr_accuracy.dask.add_figures(frame, device="QUORIN").to_parquet("assessed/")

Measured sweeps, each file a partition, annotated where they lie:

>>> sweeps = lcr_accuracy.dask.read_sweeps(["reel-01.s1p", "reel-02.s1p"])
>>> lcr_accuracy.dask.annotate(sweeps, part="inductor").to_parquet("annotated/")

Every worker needs lcr_accuracy importable (installed, or on its PYTHONPATH).
"""

from typing import TYPE_CHECKING, Any, Iterable, Mapping, Optional

import numpy
import pandas

import lcr_accuracy

if TYPE_CHECKING:
    import dask.dataframe


def _meta(frame: "dask.dataframe.DataFrame", prefix: str) -> pandas.DataFrame:
    meta = frame._meta.copy()
    for name in lcr_accuracy.FIGURES:
        meta[prefix + name] = numpy.array([], dtype="f8")
    meta[prefix + "defined"] = numpy.array([], dtype="bool")
    return meta


def add_figures(
    frame: "dask.dataframe.DataFrame",
    *,
    columns: Optional[Mapping[str, str]] = None,
    prefix: str = "",
    threads: int = 1,
    **fixed: Any,
) -> "dask.dataframe.DataFrame":
    """`lcr_accuracy.add_figures` mapped over the partitions of a Dask DataFrame (lazily).

    The settings are taken as `lcr_accuracy.add_figures` takes them; missing columns are named
    at once, before anything is computed. `threads` is per partition task.
    """
    # The empty partition checks the settings' names here, not on a worker later.
    lcr_accuracy._setting_values(frame._meta, columns, fixed)
    return frame.map_partitions(
        lcr_accuracy.add_figures,
        columns=columns,
        prefix=prefix,
        threads=threads,
        meta=_meta(frame, prefix),
        **fixed,
    )


def _read_one(path: str, columns: Optional[Mapping[Any, str]], separator: Optional[str]):
    frame = lcr_accuracy.read_sweep(path, columns=columns, separator=separator)
    frame["file"] = path
    return frame


def read_sweeps(
    paths: Iterable[Any],
    *,
    columns: Optional[Mapping[Any, str]] = None,
    separator: Optional[str] = None,
) -> "dask.dataframe.DataFrame":
    """`lcr_accuracy.read_sweep` of each file as one partition (lazily), with a ``file`` column
    naming it; a file that does not read raises its ValueError when computed."""
    import dask
    import dask.dataframe as dd

    meta = pandas.DataFrame(
        {
            "line": numpy.array([], dtype="u8"),
            "frequency": numpy.array([], dtype="f8"),
            "impedance": numpy.array([], dtype="f8"),
            "theta": numpy.array([], dtype="f8"),
            "file": numpy.array([], dtype=object),
        }
    )
    parts = [dask.delayed(_read_one)(str(p), columns, separator) for p in paths]
    return dd.from_delayed(parts, meta=meta, verify_meta=False)


def annotate(
    frame: "dask.dataframe.DataFrame",
    *,
    prefix: str = "",
    part: Optional[str] = None,
    circuit: str = "auto",
    **fixed: Any,
) -> "dask.dataframe.DataFrame":
    """`lcr_accuracy.annotate` mapped over the partitions of a Dask DataFrame (lazily): each
    point's figures, verdict, the part's intervals and reasons. Bad settings are named at once,
    from the empty partition, before anything is computed."""
    meta = lcr_accuracy.annotate(frame._meta, prefix=prefix, part=part, circuit=circuit, **fixed)
    return frame.map_partitions(
        lcr_accuracy.annotate,
        prefix=prefix,
        part=part,
        circuit=circuit,
        meta=meta,
        **fixed,
    )


__all__ = ["add_figures", "annotate", "read_sweeps"]
