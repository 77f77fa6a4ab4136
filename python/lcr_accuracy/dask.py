# SPDX-License-Identifier: MIT
"""The calculation over a Dask DataFrame, partition by partition, on whatever cluster runs it.

>>> import dask.dataframe as dd
>>> from distributed import Client
>>> import lcr_accuracy.dask
>>> client = Client("tcp://scheduler:8786")        # or Client(LocalCluster(n_workers=2))
>>> frame = dd.read_csv("measurements-*.csv")
>>> lcr_accuracy.dask.add_figures(frame, device="QUORIN").to_parquet("assessed/")

Every worker needs lcr_accuracy importable (installed, or on its PYTHONPATH).
"""

from typing import TYPE_CHECKING, Any, Mapping, Optional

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


__all__ = ["add_figures"]
