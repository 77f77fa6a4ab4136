// SPDX-License-Identifier: MIT
#include "Conversions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/Utf8.h"
#include "calcmod/Diagnostics.h"

namespace lcrpy {
namespace {

// Kept per thread, so a worker that mutes its own lines leaves printing on in the other threads.
thread_local bool quiet = false;

// The route depends on the calling thread: with the interpreter held, the line goes through
// Python's sys.stdout and follows its redirection; without it, Python must not be called, so C's
// stdout takes the line.
void printLine(std::string_view line) {
  if (quiet) return;
  if (PyGILState_Check() != 0) {
    // PySys_WriteStdout cuts at 1000 bytes; the model's lines are short.
    PySys_WriteStdout("%.*s\n", static_cast<int>(line.size()), line.data());
    return;
  }
  std::string whole(line);
  whole.push_back('\n');
  std::fwrite(whole.data(), 1, whole.size(), stdout);
}

// NumPy's bool scalar converts to a float; as a setting it is a boolean, which never converts.
bool isBoolean(py::handle value) {
  if (PyBool_Check(value.ptr())) return true;
  return std::strcmp(Py_TYPE(value.ptr())->tp_name, "numpy.bool_") == 0;
}

// An int too large for a double becomes an infinity of its sign: 10**400 gives +inf, -10**400
// gives -inf. Since -1.0 is also a valid result, only a pending Python error tells an overflow
// from a real -1.
double fromInt(py::handle value) {
  const double x = PyLong_AsDouble(value.ptr());
  if (x == -1.0 && PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    const int negative = PyObject_RichCompareBool(value.ptr(), py::int_(0).ptr(), Py_LT);
    if (negative < 0) PyErr_Clear();
    return negative == 1 ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
  }
  return x;
}

}  // namespace

// On success `out` points into the object's own memory, so it holds only while the object lives
// and, for a bytearray, stays unchanged. On failure `out` is left as it was and no Python error
// stays pending.
bool utf8(py::handle value, std::string_view& out) {
  PyObject* object = value.ptr();
  // numpy.bytes_ is a bytes; a memoryview is an array, not a text.
  if (PyBytes_Check(object) || PyByteArray_Check(object)) {
    const bool bytes = PyBytes_Check(object);
    const std::string_view text(
        bytes ? PyBytes_AS_STRING(object) : PyByteArray_AS_STRING(object),
        static_cast<std::size_t>(bytes ? PyBytes_GET_SIZE(object) : PyByteArray_GET_SIZE(object)));
    if (!app::isUtf8(text)) return false;
    out = text;
    return true;
  }
  if (!PyUnicode_Check(object)) return false;
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (data == nullptr) {
    PyErr_Clear();
    return false;
  }
  out = std::string_view(data, static_cast<std::size_t>(size));
  return true;
}

// Copying into `storage` frees the result from the Python object; the view then lasts until
// `storage` changes or goes.
std::string_view settingText(py::handle value, std::string& storage) {
  std::string_view text;
  if (!utf8(value, text)) return kNoText;
  storage.assign(text);
  return storage;
}

app::Numeric numericSetting(py::handle value, std::string& storage) {
  PyObject* object = value.ptr();
  if (PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object)) {
    std::string_view text;
    if (!utf8(value, text)) return app::Numeric::invalid();
    storage.assign(text);
    return app::Numeric(std::string_view(storage));
  }
  double x = 0;
  if (!settingNumber(value, x)) return app::Numeric::invalid();
  return app::Numeric(x);
}

bool settingNumber(py::handle value, double& out) {
  PyObject* object = value.ptr();
  // Tested before the int branch because Python's bool is a subclass of int: True would otherwise
  // read as 1.
  if (object == Py_None || isBoolean(value)) return false;
  if (PyFloat_Check(object)) {
    out = PyFloat_AS_DOUBLE(object);
    return true;
  }
  if (PyLong_Check(object)) {
    out = fromInt(value);
    return true;
  }
  if (PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object)) {
    std::string_view text;
    return utf8(value, text) && app::Numeric(text).toDouble(out);
  }
  // PyNumber_Float also parses buffers as text, so without this test a memoryview of b"12" would
  // pass as 12.
  const PyNumberMethods* number = Py_TYPE(object)->tp_as_number;
  if (number == nullptr || (number->nb_float == nullptr && number->nb_index == nullptr)) {
    return false;
  }
  PyObject* converted = PyNumber_Float(object);
  // A `__float__` may raise; that counts as no number.
  if (converted == nullptr) {
    PyErr_Clear();
    return false;
  }
  out = PyFloat_AS_DOUBLE(converted);
  Py_DECREF(converted);
  return true;
}

void installPrintSink() { calcmod::setPrintSink(&printLine); }

// The earlier state is saved, so that the end of a nested scope does not unmute the outer one.
QuietPrinting::QuietPrinting() noexcept : previous_(quiet) { quiet = true; }
QuietPrinting::~QuietPrinting() { quiet = previous_; }

}  // namespace lcrpy
