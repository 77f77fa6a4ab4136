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

#include "app/Annotation.h"
#include "app/Description.h"
#include "app/ResultFields.h"
#include "readers/Readers.h"

namespace lcrpy {
namespace {

namespace py = pybind11;
using namespace pybind11::literals;

// Carries sweep data between the C++ readers and annotator and Python, as NumPy columns. readSweep
// drains a reader into one vector per column; annotate takes such columns back and runs the
// annotator point by point. Both do their long loop with the interpreter lock released, so they
// collect into plain C++ containers and build Python objects once the lock is held again.
// addReaders registers the two functions and publishes the default settings.
template <typename T>
py::array_t<T> column(const std::vector<T>& values) {
  py::array_t<T> a(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

py::tuple readSweep(const std::string& path,
                    const std::optional<std::map<std::string, std::string>>& columns,
                    const std::optional<std::string>& separator) {
  readers::CsvOptions options;
  if (columns) {
    // The map iterates in key order, not in the order of the Python dict, and the CSV reader lets
    // a later entry take a quantity from an earlier one. With "2" and "10" both set to Cs, "10"
    // sorts first as text, so column 2 ends up with it.
    for (const auto& [key, meaning] : *columns) options.columns.emplace_back(key, meaning);
  }
  if (separator) {
    // The size counts bytes of UTF-8, so a single non-ASCII character is refused, as is an empty
    // string.
    if (separator->size() != 1) throw py::value_error("separator: one character");
    options.separator = (*separator)[0];
  }
  std::vector<std::uint64_t> lines;
  std::vector<double> frequency, impedance, theta;
  std::string description;
  {
    // From here to the end of the block other Python threads may run, so no Python object may be
    // touched without taking the lock again.
    py::gil_scoped_release free;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      // On the throw, held unwinds first and then free, which takes the lock back, so the
      // exception reaches pybind11 with the lock held.
      py::gil_scoped_acquire held;
      throw py::value_error("cannot open " + path);
    }
    try {
      auto reader = readers::openSweep(in, path, options);
      description = reader->describe();
      for (readers::SweepPoint p; reader->next(p);) {
        lines.push_back(p.line);
        frequency.push_back(p.frequency);
        impedance.push_back(p.impedance);
        // A missing phase is pandas' missing value.
        theta.push_back(p.theta.value_or(std::numeric_limits<double>::quiet_NaN()));
      }
    } catch (const readers::ReadError& e) {
      // Points read before the fault are dropped with the vectors: the caller gets the exception,
      // never partial columns.
      py::gil_scoped_acquire held;
      throw py::value_error(e.what());
    }
  }
  py::dict out;
  out["line"] = column(lines);
  out["frequency"] = column(frequency);
  out["impedance"] = column(impedance);
  out["theta"] = column(theta);
  return py::make_tuple(out, description);
}

// The annotation of a sweep's points (the one composition of the tool and the page), as columns.
py::dict annotate(const std::map<std::string, py::object>& values,
                  const py::array_t<double, py::array::c_style | py::array::forcecast>& frequency,
                  const py::array_t<double, py::array::c_style | py::array::forcecast>& impedance,
                  const py::array_t<double, py::array::c_style | py::array::forcecast>& theta,
                  const std::optional<std::string>& part, const std::string& circuit) {
  const auto n = static_cast<std::size_t>(frequency.size());
  // The loop below indexes all three arrays by n through raw pointers, so unequal lengths must be
  // stopped here.
  if (static_cast<std::size_t>(impedance.size()) != n ||
      static_cast<std::size_t>(theta.size()) != n) {
    throw py::value_error("annotate: frequency, impedance and theta differ in length");
  }
  app::GivenSettings given;
  // Holds the text of settings given as strings; Numeric is handed a view into it, so the strings
  // must stay in place until settingsOf has run.
  std::array<std::string, app::kSettingCount> texts;
  for (const app::SettingInfo& s : app::kSettings) {
    const auto i = static_cast<std::size_t>(s.setting);
    const auto v = values.find(std::string(s.name));
    // None counts as left out. The loop runs over the known settings, so a key that matches none
    // of them has no effect.
    if (v == values.end() || v->second.is_none()) {
      given.setDefault(s);
    } else if (s.kind == app::SettingKind::choice) {
      // py::str accepts any object, so a choice given as the number 1 is looked up as the text
      // "1".
      texts[i] = py::str(v->second).cast<std::string>();
      given.texts[i] = texts[i];
    } else if (py::isinstance<py::str>(v->second)) {
      texts[i] = v->second.cast<std::string>();
      given.numbers[i] = app::Numeric(std::string_view(texts[i]));
    } else {
      // A value that is neither text nor convertible to a double makes the cast throw.
      given.numbers[i] = app::Numeric(v->second.cast<double>());
    }
  }
  app::SweepRequest request;
  request.settings = app::settingsOf(given);
  if (part && *part != "none") {
    if (*part == "capacitor") {
      request.part = app::PartKind::capacitor;
    } else if (*part == "inductor") {
      request.part = app::PartKind::inductor;
    } else if (*part == "resistor") {
      request.part = app::PartKind::resistor;
    } else {
      throw py::value_error("annotate: part must be capacitor, inductor or resistor");
    }
  }
  // "auto" passes through all the branches and leaves request.circuit as SweepRequest sets it.
  if (circuit == "series") {
    request.circuit = app::Circuit::series;
  } else if (circuit == "parallel") {
    request.circuit = app::Circuit::parallel;
  } else if (circuit != "auto") {
    throw py::value_error("annotate: circuit must be auto, series or parallel");
  }
  const app::Analysis analysis;
  const app::SweepAnnotator annotator(analysis, request);
  const std::size_t derived = annotator.derived().size();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Columns start at full length and filled with NaN, so an undefined point or an unresolved
  // quantity needs no branch of its own: its cells are just not written.
  std::vector<std::vector<double>> figures(app::kFieldCount, std::vector<double>(n, nan));
  // Quantity d keeps its lower bounds in column 2d and its upper bounds in 2d + 1, so quantity 1
  // uses columns 2 and 3.
  std::vector<std::vector<double>> bounds(2 * derived, std::vector<double>(n, nan));
  std::vector<bool> defined(n, false);
  std::vector<std::string> verdicts(n), reasons(n);
  {
    py::gil_scoped_release free;
    // The c_style and forcecast flags in the signature make each argument a contiguous array of
    // doubles, which plain pointer indexing relies on.
    const double* f = frequency.data();
    const double* z = impedance.data();
    const double* t = theta.data();
    readers::SweepPoint p;
    app::AnnotatedPoint a;
    for (std::size_t i = 0; i < n; ++i) {
      // The 1-based position in the arrays, not the file line that readSweep reports.
      p.line = i + 1;
      p.frequency = f[i];
      p.impedance = z[i];
      // Undoes readSweep's encoding: NaN stands for a missing phase in the columns, an empty
      // optional for the annotator.
      p.theta = std::isnan(t[i]) ? std::nullopt : std::optional<double>(t[i]);
      annotator.annotate(p, a);
      defined[i] = a.result.defined;
      if (a.result.defined) {
        for (const app::FieldInfo& fi : app::kResultFields) {
          figures[static_cast<std::size_t>(fi.field)][i] = a.result.*fi.member;
        }
      }
      for (std::size_t d = 0; d < derived; ++d) {
        if (a.quantities[d] && a.quantities[d]->resolved) {
          bounds[2 * d][i] = a.quantities[d]->lower;
          bounds[2 * d + 1][i] = a.quantities[d]->upper;
        }
      }
      verdicts[i] = std::string(app::toString(a.verdict));
      // The space goes in front of each reason but the first, so "a" and "b" give "a b" and a
      // point without reasons keeps an empty string.
      for (const std::string& r : a.reasons) reasons[i] += (reasons[i].empty() ? "" : " ") + r;
    }
  }
  py::dict out;
  for (const app::FieldInfo& fi : app::kResultFields) {
    out[py::str(std::string(fi.name))] = column(figures[static_cast<std::size_t>(fi.field)]);
  }
  py::array_t<bool> d(static_cast<py::ssize_t>(n));
  std::copy(defined.begin(), defined.end(), d.mutable_data());
  out["defined"] = d;
  // Verdicts and reasons become Python lists of str, not NumPy arrays.
  out["verdict"] = py::cast(verdicts);
  for (std::size_t q = 0; q < derived; ++q) {
    const std::string name(annotator.derived()[q].name);
    out[py::str(name + "_lower")] = column(bounds[2 * q]);
    out[py::str(name + "_upper")] = column(bounds[2 * q + 1]);
  }
  out["reasons"] = py::cast(reasons);
  return out;
}

}  // namespace

void addReaders(py::module_& m) {
  // The page's defaults, which annotate gives the settings a sweep leaves open.
  py::dict defaults;
  for (const app::SettingInfo& s : app::kSettings) {
    if (s.kind == app::SettingKind::choice) {
      defaults[py::str(std::string(s.name))] = std::string(s.default_text);
    } else {
      defaults[py::str(std::string(s.name))] = s.default_number;
    }
  }
  // A copy for Python to read: annotate takes its defaults through setDefault, so changing this
  // dict does not change its results.
  m.attr("_SETTING_DEFAULTS") = defaults;
  m.def("_read_sweep", &readSweep, "path"_a, "columns"_a = py::none(), "separator"_a = py::none(),
        R"doc(The points of a measured sweep (CSV or one-port Touchstone) as NumPy columns.

Answers ({"line", "frequency", "impedance", "theta"}, how the file was read); theta is NaN
where the file gives no phase. columns: {column number or header: meaning as a header writes
it, or "-"}. Raises ValueError "FILE:LINE: cause" at the first fault.)doc");
  m.def("_annotate", &annotate, "settings"_a, "frequency"_a, "impedance"_a, "theta"_a,
        "part"_a = py::none(), "circuit"_a = "auto",
        R"doc(Each point's figures, verdict, a part's intervals and reasons, as columns.

settings: {name: value} (those left out keep their defaults; imp and freq are the points');
theta NaN where there is no phase; part "capacitor", "inductor", "resistor" or None. Answers
the seven figures, "defined", "verdict", QUANTITY_lower/_upper of the part's quantities, and
"reasons" (texts joined by a space).)doc");
}

}  // namespace lcrpy
