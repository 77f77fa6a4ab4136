# SPDX-License-Identifier: MIT
"""`cmake --install` puts a package that Debian's Python imports from the prefix alone."""

import os
import subprocess
import sys

import pytest

WORKED = ("import lcr_accuracy; print(lcr_accuracy.calculation('QUORIN','100R',500,10000,0.5,"
          "'medium','1m','Voltage','AC',35))")


def test_installed_package_prints_the_worked_example(tmp_path):
    cmake, build = os.environ.get("LCR_CMAKE"), os.environ.get("LCR_BUILD_DIR")
    if not cmake or not build:
        pytest.skip("LCR_CMAKE and LCR_BUILD_DIR are not set")
    prefix = tmp_path / "prefix"
    subprocess.run([cmake, "--install", build, "--prefix", str(prefix), "--component", "python"],
                   check=True, capture_output=True)
    site = prefix / "lib" / "python3" / "dist-packages"
    assert sorted(p.name for p in (site / "lcr_accuracy").iterdir() if p.suffix != ".so") == [
        "__init__.py", "_core.pyi", "_types.py", "dask.py", "py.typed"]
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(site)
    done = subprocess.run([sys.executable, "-c", WORKED + "; print(lcr_accuracy.__file__)"],
                          env=env, cwd=tmp_path, capture_output=True, text=True, check=True)
    figures, where = done.stdout.splitlines()
    assert figures == ("Figures(imp_acc=1.492, abs_acc=1.522, abs_pha=0.88, upper=507.612, "
                       "lower=492.388, pha_acc=0.8551, abs_d=0.01536)")
    assert where.startswith(str(site))
