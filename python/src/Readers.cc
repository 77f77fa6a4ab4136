// SPDX-License-Identifier: MIT
// A measured sweep read whole into NumPy columns, for a DataFrame.
#include "Readers.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Description.h"
#include "readers/Readers.h"

namespace lcrpy {
namespace {

namespace py = pybind11;
using namespace pybind11::literals;

// Copies the values into a new array that owns its memory, so the result outlives the vector. It
// creates a Python object, so the caller must hold the GIL.
template <typename T>
py::array_t<T> column(const std::vector<T>& values) {
  py::array_t<T> a(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

// Works in two phases: the file is parsed into plain C++ vectors without the GIL, then the arrays
// are built with it. Each point adds one entry to all four vectors, so the columns have equal
// length.
py::tuple readSweep(const std::string& path,
                    const std::optional<std::map<std::string, std::string>>& columns,
                    const std::optional<std::string>& separator) {
  readers::CsvOptions options;
  if (columns) {
    for (const auto& [key, meaning] : *columns) options.columns.emplace_back(key, meaning);
  }
  if (separator) {
    // size() counts bytes, so an empty string is refused, and so is a single character that UTF-8
    // encodes in two bytes, such as "§".
    if (separator->size() != 1) throw py::value_error("separator: one character");
    options.separator = (*separator)[0];
  }
  std::vector<std::uint64_t> lines;
  std::vector<double> frequency, impedance, theta;
  std::string description;
  {
    // Other Python threads can run during the read, so nothing in this block may touch a Python
    // object until the GIL is taken back.
    py::gil_scoped_release free;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      py::gil_scoped_acquire held;
      throw py::value_error("cannot open " + path);
    }
    try {
      auto reader = readers::openSweep(in, path, options);
      description = reader->describe();
      // A ReadError part way through discards the points already collected: the caller gets the
      // exception, not a partial table.
      for (readers::SweepPoint p; reader->next(p);) {
        lines.push_back(p.line);
        frequency.push_back(p.frequency);
        impedance.push_back(p.impedance);
        // A missing phase is pandas' missing value.
        theta.push_back(p.theta.value_or(std::numeric_limits<double>::quiet_NaN()));
      }
    } catch (const readers::ReadError& e) {
      py::gil_scoped_acquire held;
      throw py::value_error(e.what());
    }
  }
  // The GIL is held again from the end of the block above, which creating the dict and arrays
  // needs.
  py::dict out;
  out["line"] = column(lines);
  out["frequency"] = column(frequency);
  out["impedance"] = column(impedance);
  out["theta"] = column(theta);
  return py::make_tuple(out, description);
}

}  // namespace

void addReaders(py::module_& m) {
  // The page's defaults, which annotate gives the settings a sweep leaves open.
  py::dict defaults;
  for (const app::SettingInfo& s : app::kSettings) {
    // Choices default to text and other kinds to a number, so the dict mixes value types.
    if (s.kind == app::SettingKind::choice) {
      defaults[py::str(std::string(s.name))] = std::string(s.default_text);
    } else {
      defaults[py::str(std::string(s.name))] = s.default_number;
    }
  }
  m.attr("_SETTING_DEFAULTS") = defaults;
  m.def("_read_sweep", &readSweep, "path"_a, "columns"_a = py::none(), "separator"_a = py::none(),
        R"doc(The points of a measured sweep (CSV or one-port Touchstone) as NumPy columns.

Answers ({"line", "frequency", "impedance", "theta"}, how the file was read); theta is NaN
where the file gives no phase. columns: {column number or header: meaning as a header writes
it, or "-"}. Raises ValueError "FILE:LINE: cause" at the first fault.)doc");
}

}  // namespace lcrpy
