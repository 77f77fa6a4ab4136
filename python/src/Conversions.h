// SPDX-License-Identifier: MIT
// Python values as the settings of `calculation`, in the forms the page may send.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "app/Api.h"

namespace lcrpy {

namespace py = pybind11;

/// The text that a setting which is not a text stands for: no listed text equals it, so the
/// failure arises at the step that reads the setting, as for any other unknown text.
inline constexpr std::string_view kNoText = "<not a text>";

/// A text setting: a str, or bytes holding UTF-8 (bytes, numpy.bytes_, bytearray), as its UTF-8
/// text; anything else kNoText. `storage` keeps the text.
std::string_view settingText(py::handle value, std::string& storage);

/// A numeric setting: a number (int, float or anything with __float__ or __index__, such as
/// NumPy's scalars), a numeric text (str or UTF-8 bytes), or a value that never converts (None, a
/// bool, anything else). `storage` keeps a text. An int too large for a double reads as an
/// infinity.
app::Numeric numericSetting(py::handle value, std::string& storage);

/// The number a numeric setting stands for, as `calculation` reads it; false when it never
/// converts.
bool settingNumber(py::handle value, double& out);

/// The UTF-8 text of a str or of bytes (bytes, numpy.bytes_, bytearray), or false (with no
/// Python error left) when it is neither, a str cannot be encoded (a lone surrogate) or the bytes
/// are not UTF-8. `out` points into `value`, and into a bytearray only until it changes.
bool utf8(py::handle value, std::string_view& out);

/// The instrument's printed lines go to Python's sys.stdout when the calling thread holds the
/// interpreter, so that notebooks and captured output see them; otherwise to standard output.
/// Rows of the vectorised form write none.
void installPrintSink();

/// While an object of this lives, the model's printed lines of this thread are dropped.
class QuietPrinting {
 public:
  QuietPrinting() noexcept;
  ~QuietPrinting();
  QuietPrinting(const QuietPrinting&) = delete;
  QuietPrinting& operator=(const QuietPrinting&) = delete;

 private:
  bool previous_;
};

}  // namespace lcrpy
