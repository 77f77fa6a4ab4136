// SPDX-License-Identifier: MIT
// lcr_accuracy._core: the service and the model for Python.
#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Columns.h"
#include "Conversions.h"
#include "Readers.h"
#include "app/Advice.h"
#include "app/Analysis.h"
#include "app/AnswerRecords.h"
#include "app/Api.h"
#include "app/ArgumentReaders.h"
#include "app/Budget.h"
#include "app/JsonSurface.h"
#include "app/Operations.h"
#include "app/ResultFields.h"
#include "app/WorkPool.h"
#include "calcmod/CalcMod.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace lcrpy {
namespace {

// The Python types this module answers with; set once at import.
struct Types {
  // Null until defineTypes fills it during module initialisation, so nothing may build an answer
  // or translate a model failure before that. The named tuple is made there from
  // app::kResultFields; the other members are attributes of the Python module lcr_accuracy._types.
  py::object figures;  // namedtuple of the record's seven fields
  py::object componentLimits;
  py::object voltageRange;
  // The three exception classes that translateFailures raises, one for each model exception it
  // catches.
  py::object modelValueError;
  py::object missingKeyError;
  py::object zeroDivisionError;
};
Types& types() {
  static Types* t = new Types();  // never destroyed: Python objects outlive static destruction
  return *t;
}

// Raises `type` with the system's message; bytes that are not UTF-8 become U+FFFD.
void raise(const py::object& type, const char* message) {
  // The error handler "replace" keeps a malformed message from turning into a UnicodeDecodeError
  // that would hide the failure being reported.
  PyObject* text =
      PyUnicode_DecodeUTF8(message, static_cast<Py_ssize_t>(std::strlen(message)), "replace");
  if (text == nullptr) return;  // out of memory, already raised
  // PyErr_SetObject takes its own reference to the text, so the one held here is released right
  // after. The function leaves a pending Python error and throws nothing, which is what a pybind11
  // translator has to do.
  PyErr_SetObject(type.ptr(), text);
  Py_DECREF(text);
}

// Turns the model's C++ exceptions into Python ones when a bound function lets one escape. An
// exception matching no handler is thrown on out of this function, and pybind11 then offers it to
// its other translators, so standard exceptions and py::value_error keep their usual meaning.
void translateFailures(std::exception_ptr failure) {
  try {
    // Rethrowing is the way to recover the exception's type from the pointer; the handlers below
    // then choose the Python class.
    if (failure) std::rethrow_exception(failure);
  } catch (const calcmod::ZeroDivisionError& e) {
    raise(types().zeroDivisionError, e.what());
  } catch (const calcmod::KeyError& e) {
    raise(types().missingKeyError, e.what());
  } catch (const calcmod::ValueError& e) {
    raise(types().modelValueError, e.what());
  }
}

// Makes a Figures tuple from a result, or None when the result is not defined. calculation and
// assessment both answer through it, so the two give a point's record in the same form.
py::object figures(const app::CalculationResult& r) {
  if (!r.defined) return py::none();
  py::tuple values(app::kFieldCount);
  for (std::size_t k = 0; k < app::kFieldCount; ++k) {
    values[k] = py::float_(r.*app::kResultFields[k].member);
  }
  // The star unpacks the values as positional arguments. They land in the right fields because
  // defineTypes names the tuple's fields from the same table, in the same order.
  return types().figures(*values);
}

// The settings of a point as Python values, in the table's order.
using SettingHandles = std::array<py::handle, app::kSettingCount>;

// Sorts each Python value into the text or number slot of its setting, indexed by the setting's
// enum value. The result may point into `storage` and into the Python values, so both must outlive
// its use; callers keep `storage` as a local beside the call.
app::GivenSettings givenSettings(const SettingHandles& values,
                                 std::array<std::string, app::kSettingCount>& storage) {
  app::GivenSettings given;
  for (const app::SettingInfo& s : app::kSettings) {
    const auto i = static_cast<std::size_t>(s.setting);
    // None means the default for an optional setting only. For a required one it falls through to
    // the conversions below, which yield kNoText or a number that never converts, so the point
    // fails in the model and not with a Python exception.
    if (app::optional(s) && values[i].is_none()) {
      given.setDefault(s);
    } else if (s.kind == app::SettingKind::choice) {
      given.texts[i] = settingText(values[i], storage[i]);
    } else {
      given.numbers[i] = numericSetting(values[i], storage[i]);
    }
  }
  return given;
}

// `storage` is declared before the calculation and lives until the result has been built, as the
// views made by givenSettings need. The interpreter lock stays held throughout.
py::object calculation(const SettingHandles& values) {
  std::array<std::string, app::kSettingCount> storage;
  return figures(app::calculate(app::Api{}, givenSettings(values, storage)));
}

// Builds the answers' records as Python objects: a number that is not finite is None, as JSON
// has it null.
struct PyRecords {
  using Value = py::object;
  static py::object object() { return py::dict(); }
  static py::object array() { return py::list(); }
  static py::object null() { return py::none(); }
  static py::object number(double x) {
    // Both branches are wrapped as py::object because the conditional needs one common type. For
    // example 1.5 becomes a float, while NaN and either infinity become None.
    return std::isfinite(x) ? py::object(py::float_(x)) : py::object(py::none());
  }
  static py::object integer(std::uint64_t x) { return py::int_(x); }
  static py::object text(std::string_view s) { return py::str(s.data(), s.size()); }
  static py::object boolean(bool x) { return py::bool_(x); }
  static void set(py::object& object, std::string_view key, py::object value) {
    // PyDict_SetItem adds its own references to key and value, so the temporaries here can release
    // theirs. A failure leaves a Python error pending, and error_already_set carries it out as a
    // C++ exception.
    if (PyDict_SetItem(object.ptr(), py::str(key.data(), key.size()).ptr(), value.ptr()) != 0) {
      throw py::error_already_set();
    }
  }
  static void append(py::object& array, py::object value) {
    if (PyList_Append(array.ptr(), value.ptr()) != 0) throw py::error_already_set();
  }
};

// The assessment as a dict, its result the record as `calculation` answers it in Python.
py::object assessment(const SettingHandles& values) {
  // Must live as long as the settings built from it are read, that is through the call to
  // Analysis.
  std::array<std::string, app::kSettingCount> storage;
  const app::Assessment a = app::Analysis{}.assessment(givenSettings(values, storage));
  PyRecords records;
  return app::assessmentRecord(records, a, figures(a.result));
}

// The kinds of Python value the arguments' readers take, as JSON has them: None, bool, int,
// float, str, mappings with text keys, other sequences, and NumPy's scalars and the like as
// numbers.
enum class PyKind { null, boolean, number, text, object, array };

// The order of the tests decides the answer. Python's bool is a subclass of int, so True would
// read as the number 1 if int came first; a str is itself a sequence, so it has to be recognised
// before the sequence test.
PyKind kindOf(py::handle v) {
  if (v.is_none()) return PyKind::null;
  if (py::isinstance<py::bool_>(v)) return PyKind::boolean;
  if (py::isinstance<py::int_>(v) || py::isinstance<py::float_>(v)) return PyKind::number;
  if (py::isinstance<py::str>(v)) return PyKind::text;
  if (py::isinstance<py::dict>(v)) return PyKind::object;
  // PySequence_Check is broad: lists and tuples pass, and so do bytes, whose items are ints. b"AB"
  // would be an array of the numbers 65 and 66, not a text.
  if (py::isinstance<py::sequence>(v)) return PyKind::array;
  return PyKind::number;  // what checkReadable let through
}

double numberOf(py::handle v) {
  // Ints and floats convert directly; the rest goes through PyNumber_Float, which uses __float__
  // or __index__.
  if (py::isinstance<py::int_>(v) || py::isinstance<py::float_>(v)) return v.cast<double>();
  PyObject* x = PyNumber_Float(v.ptr());
  if (x == nullptr) throw py::error_already_set();
  // PyNumber_Float returns a new reference, which the steal hands to py::float_ so that it is
  // released after the cast.
  return py::reinterpret_steal<py::float_>(x).cast<double>();
}

// Raises, before anything is read, what no reader could take: a value of another kind (a
// complex number has no float), a key that is no text, a text that is no UTF-8, an int beyond a
// double, or nesting deeper than the service takes (a list that holds itself).
void checkReadable(py::handle v, std::string_view op, std::size_t depth) {
  // `depth` is the number of container levels still allowed at this value. Each dict or sequence
  // passes one less to its items, and a container met at 0 is refused even when empty. With a
  // depth of 1, [1, 2] passes, but [[1]] fails at the inner list.
  if (v.is_none() || py::isinstance<py::bool_>(v)) return;
  // The cast is made for its exception alone: an int beyond the range of a double throws here,
  // before any reader has begun.
  if (py::isinstance<py::int_>(v) || py::isinstance<py::float_>(v)) {
    (void)v.cast<double>();
    return;
  }
  // Casting to std::string encodes the text as UTF-8, so a str holding a lone surrogate fails here
  // and the later casts of the same text can rely on success.
  if (py::isinstance<py::str>(v)) {
    (void)v.cast<std::string>();
    return;
  }
  const bool object = py::isinstance<py::dict>(v);
  if (object || py::isinstance<py::sequence>(v)) {
    // Tested before the items are visited, which is what ends the recursion for a list that
    // contains itself.
    if (depth == 0) {
      throw py::value_error(
          fmt::format("{}: arguments nested deeper than {} levels", op, app::kMaxArgumentDepth));
    }
    if (object) {
      for (const auto& [key, value] : v.cast<py::dict>()) {
        if (!py::isinstance<py::str>(key)) {
          throw py::type_error(fmt::format("{}: keys must be texts", op));
        }
        (void)key.cast<std::string>();
        checkReadable(value, op, depth - 1);
      }
    } else {
      for (const py::handle item : v.cast<py::sequence>()) checkReadable(item, op, depth - 1);
    }
    return;
  }
  // PyNumber_Check alone is not enough: a complex number can pass it and still have no float. The
  // conversion is therefore tried and its result dropped.
  if (PyNumber_Check(v.ptr()) != 0) {
    if (PyObject* x = PyNumber_Float(v.ptr())) {
      Py_DECREF(x);
      return;
    }
    // The failed conversion left a Python error pending. It has to be cleared before the TypeError
    // below, which names the value's type, is raised in its place.
    PyErr_Clear();
  }
  throw py::type_error(fmt::format("{}: cannot read a {} here", op,
                                   py::str(py::type::of(v).attr("__name__")).cast<std::string>()));
}

// The JSON text of a value checkReadable passed, for a choice that is no text (its failure
// names it so).
app::Json asJson(py::handle v) {
  // Recursion ends because checkReadable has already bounded the nesting. Numbers go through
  // numberOf, so a Python int becomes a floating-point JSON number: 3 is stored as 3.0.
  switch (kindOf(v)) {
    case PyKind::null:
      return nullptr;
    case PyKind::boolean:
      return v.cast<bool>();
    case PyKind::number:
      return numberOf(v);
    case PyKind::text:
      return v.cast<std::string>();
    case PyKind::object: {
      app::Json out = app::Json::object();
      for (const auto& [key, value] : v.cast<py::dict>())
        out[key.cast<std::string>()] = asJson(value);
      return out;
    }
    case PyKind::array: {
      app::Json out = app::Json::array();
      for (const py::handle item : v.cast<py::sequence>()) out.push_back(asJson(item));
      return out;
    }
  }
  return nullptr;
}

// A Python value as the arguments' readers (app/ArgumentReaders.h) view one, once checkReadable
// has passed it.
class PyView {
 public:
  // kindOf reads the member v_, not the parameter, which has been moved from. This relies on v_
  // being declared before kind_, since members are initialised in the order of their declaration.
  explicit PyView(py::object v) : v_(std::move(v)), kind_(kindOf(v_)) {}
  bool isNull() const noexcept { return kind_ == PyKind::null; }
  bool isObject() const noexcept { return kind_ == PyKind::object; }
  bool isArray() const noexcept { return kind_ == PyKind::array; }
  bool isNumber() const noexcept { return kind_ == PyKind::number; }
  bool isText() const noexcept { return kind_ == PyKind::text; }
  bool isBoolean() const noexcept { return kind_ == PyKind::boolean; }
  double number() const { return numberOf(v_); }
  bool boolean() const { return v_.cast<bool>(); }
  std::string text() const { return v_.cast<std::string>(); }
  std::size_t size() const {
    const Py_ssize_t n = PySequence_Size(v_.ptr());
    // A negative size means the object's own __len__ failed; the pending Python error is passed on
    // instead of being cast to a huge unsigned number.
    if (n < 0) throw py::error_already_set();
    return static_cast<std::size_t>(n);
  }
  PyView at(std::size_t i) const {
    // PySequence_GetItem returns a new reference, hence the steal. The view owns its item, so it
    // stays valid even if the sequence computes its items on demand.
    PyObject* item = PySequence_GetItem(v_.ptr(), static_cast<Py_ssize_t>(i));
    if (item == nullptr) throw py::error_already_set();
    return PyView(py::reinterpret_steal<py::object>(item));
  }
  std::optional<PyView> member(std::string_view key) const {
    // A null answer has two meanings here: with an error pending the lookup itself failed, without
    // one the key is absent and the answer is nullopt. A key present with the value None gives a
    // view whose isNull() is true.
    PyObject* value = PyDict_GetItemWithError(v_.ptr(), py::str(key.data(), key.size()).ptr());
    if (value == nullptr) {
      if (PyErr_Occurred() != nullptr) throw py::error_already_set();
      return std::nullopt;
    }
    // The dict lookup returns a borrowed reference, unlike the sequence access in at(), so a
    // reference is added here. Stealing it would release the dict's own reference.
    return PyView(py::reinterpret_borrow<py::object>(value));
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& item : v_.cast<py::dict>()) out.push_back(item.first.cast<std::string>());
    return out;
  }
  std::string dump() const { return asJson(v_).dump(); }
  std::string_view typeName() const { return "a Python value"; }

 private:
  // Holds a reference, so a view keeps its value alive independently of the container it came
  // from.
  py::object v_;
  PyKind kind_;
};

// Checks the arguments of `op` (each the list's member, its first level) in the order given.
void checkArguments(std::initializer_list<py::handle> args, std::string_view op) {
  // One level is taken off at the start because the arguments become members of a list, which
  // counts as the first level.
  for (const py::handle a : args) checkReadable(a, op, app::kMaxArgumentDepth - 1);
}

// Packs the keyword arguments into the argument list that readBudgetRequest reads, computes
// without the interpreter lock, then builds the dict. The stages cannot be swapped: reading and
// building touch Python objects and need the lock.
py::object budget(py::handle settings, py::handle part, py::handle rows, py::handle quantity,
                  double coverage, bool monte_carlo, std::size_t trials, py::handle decision) {
  constexpr std::string_view op = "budget";
  // The order matters only when several arguments are unreadable: the first bad one in this list
  // is the one reported.
  checkArguments({quantity, decision, settings, part, rows}, op);
  py::dict options;
  options["quantity"] = quantity;
  options["coverage"] = coverage;
  options["monte_carlo"] = monte_carlo;
  options["trials"] = trials;
  options["decision"] = decision;
  // The reader takes its arguments by position: settings, part, rows, options. Omitted rows are
  // given as an empty list, while quantity and decision are passed in the options as None when
  // absent.
  py::list args;
  args.append(settings);
  args.append(part);
  args.append(rows.is_none() ? py::object(py::list()) : py::reinterpret_borrow<py::object>(rows));
  args.append(options);
  app::Budget answer;
  try {
    // The temporary view owns the argument list and is destroyed at the end of this statement, so
    // its references are released while the interpreter lock is still held.
    const app::BudgetRequest request = app::readBudgetRequest(PyView(std::move(args)));
    // Lives inside the try block, so that when the computation throws, unwinding takes the lock
    // back before a handler runs. `answer` is declared outside, to be still there once the lock
    // has been regained.
    const py::gil_scoped_release released;
    answer = app::Analysis{}.budget(request);
  } catch (const app::BudgetInputError& e) {
    // The prefixes tell the caller where the fault lies: "budget: " for the request in general,
    // "budget: part: " for the component. A CallError is passed on without a prefix.
    throw py::value_error(std::string("budget: ") + e.what());
  } catch (const app::ComponentInputError& e) {
    throw py::value_error(std::string("budget: part: ") + e.what());
  } catch (const app::CallError& e) {  // the settings' count, its text naming the call
    throw py::value_error(e.what());
  }
  PyRecords records;
  return app::budgetRecord(records, answer);
}

// Works in the same three stages as budget: check and read under the lock, compute without it,
// build the records under it again.
py::object advise(py::handle settings, py::handle part, py::handle target, py::handle frequency,
                  py::handle pins) {
  checkArguments({settings, part, target, frequency, pins}, "advise");
  py::list args;
  // readAdviceRequest reads by position, so this order is fixed. Absent frequency and pins stay in
  // the list as None, which keeps the positions of the others.
  for (const py::handle a : {settings, part, target, frequency, pins}) args.append(a);
  app::Advice answer;
  try {
    const app::AdviceRequest request = app::readAdviceRequest(PyView(std::move(args)));
    const py::gil_scoped_release released;
    answer = app::Analysis{}.advise(request);
  } catch (const app::AdviceInputError& e) {
    throw py::value_error(std::string("advise: ") + e.what());
  } catch (const app::ComponentInputError& e) {
    throw py::value_error(std::string("advise: part: ") + e.what());
  } catch (const app::CallError& e) {
    throw py::value_error(e.what());
  }
  PyRecords records;
  return app::adviceRecord(records, answer);
}

// Maps the Python argument to a number of workers: -1 raises ValueError, 0 gives the processor
// count and 4 gives 4. The sign is tested before the cast, which would turn a negative number into
// a very large one.
unsigned threadCount(int threads) {
  if (threads < 0) {
    throw py::value_error("argument 'threads' must be 0 (one per processor) or more");
  }
  if (threads == 0) return app::WorkPool::processors();
  return static_cast<unsigned>(threads);
}

// Allocates the NumPy output, describes its memory to calculateRows as base pointers with strides,
// and lets the rows be written straight into it. A bad thread count is raised before any column is
// read.
py::object calculationArray(const SettingHandles& values, int threads, bool as_dict) {
  const unsigned workers = threadCount(threads);
  const SettingColumns columns(values);
  const std::size_t rows = columns.rows();
  const auto length = static_cast<py::ssize_t>(rows);
  // Holds raw addresses only and no references. The arrays must therefore stay alive through
  // `answer` until calculateRows has returned.
  Outputs out;
  py::object answer;
  if (as_dict) {
    py::dict arrays;
    for (std::size_t k = 0; k < app::kFieldCount; ++k) {
      // The array is allocated without being cleared, so each row has to be written. The local
      // handle goes at the end of the turn, but the dict entry set below keeps the buffer alive.
      py::array_t<double> a(length);
      out.figures[k] = reinterpret_cast<char*>(a.mutable_data());
      out.figureStrides[k] = sizeof(double);
      arrays[py::str(std::string(app::kResultFields[k].name))] = a;
    }
    py::array_t<bool> defined(length);
    out.defined = reinterpret_cast<char*>(defined.mutable_data());
    // One byte, the size of a NumPy bool in an array of its own.
    out.definedStride = 1;
    arrays["defined"] = defined;
    answer = arrays;
  } else {
    py::list fields;
    for (const app::FieldInfo& f : app::kResultFields) {
      fields.append(py::make_tuple(std::string(f.name), "f8"));
    }
    fields.append(py::make_tuple("defined", "?"));
    const py::object numpy = py::module_::import("numpy");
    // With align=True NumPy places each field as a C struct would and pads the record's end, so
    // the doubles stay aligned in every record.
    const py::dtype dtype = numpy.attr("dtype")(fields, "align"_a = true);
    const py::dict offsets = dtype.attr("fields");
    // dtype.fields maps a name to a tuple whose second item is the field's byte offset. Asking
    // NumPy for it avoids assuming the layout here.
    const auto offset = [&](std::string_view name) {
      return py::cast<std::size_t>(offsets[py::str(std::string(name))][py::int_(1)]);
    };
    // The distance from one record to the next, padding included. With seven doubles the flag sits
    // at offset 56 and the stride is 64, so 56 + 8 = 64 and 64 = 8 * 8: both layout conditions
    // below hold. Little-endian order matters because an eight-byte 1 then has its set byte first,
    // where the flag is.
    const auto stride = static_cast<std::size_t>(dtype.itemsize());
    // The padding of the records must hold nothing of the process's memory. Where it is the 7
    // bytes after the flag, the rows' writes cover it, and the array need not be zeroed: NumPy
    // then gives a large one huge pages, where zeroed memory takes a fault every 4 KiB.
    out.definedEndsRecord = std::endian::native == std::endian::little &&
                            offset("defined") + sizeof(std::uint64_t) == stride &&
                            stride == (app::kFieldCount + 1) * sizeof(double);
    py::array records = numpy.attr(out.definedEndsRecord ? "empty" : "zeros")(length, dtype);
    auto* base = static_cast<char*>(records.mutable_data());
    // Each field's pointer starts in the first record and steps by the whole record, so
    // calculateRows handles this interleaved layout and the separate arrays of the dict form
    // through the same description.
    for (std::size_t k = 0; k < app::kFieldCount; ++k) {
      out.figures[k] = base + offset(app::kResultFields[k].name);
      out.figureStrides[k] = stride;
    }
    out.defined = base + offset("defined");
    out.definedStride = stride;
    answer = records;
  }
  {
    // No Python object may be touched while this lives. The enclosing block ends it before the
    // return, because handing over `answer` and destroying the local handles change reference
    // counts and need the lock.
    const py::gil_scoped_release released;
    calculateRows(columns, rows, out, workers);
  }
  return answer;
}

// Looks up the model's row and copies it into the Python VoltageRange, so the caller holds no
// reference into the model's tables. No matching row gives None.
py::object voltageRange(std::string_view r_source, double z, double f) {
  const auto row = calcmod::getVoltageRange(r_source, z, f);
  if (!row) return py::none();
  const calcmod::VoltageRange& v = row->get();
  // Passed by position, so this order has to agree with the parameters of VoltageRange in
  // lcr_accuracy._types.
  return types().voltageRange(std::string(v.name), v.imp_l, v.imp_h, v.freq_l, v.freq_h,
                              v.voltage_l, v.voltage_h, v.guaranteed);
}

py::object componentLimits(const app::ComponentLimits& l) {
  return types().componentLimits(l.lower, l.upper);
}

// Ignores its index. It exists so that expanding a pack of indices yields one py::handle parameter
// per setting.
template <std::size_t>
using Handle = py::handle;
// Passed as an argument so that defineWithSettings can deduce the indices 0 to kSettingCount - 1.
constexpr auto kSettingIndices = std::make_index_sequence<app::kSettingCount>();

// A setting's parameter: positional, or a keyword with None (its default) for an optional one.
template <std::size_t I>
auto settingArg() {
  // The None given here is what givenSettings later recognises as the request for a default.
  // pybind11 keeps the name's pointer without a length, so the table's names must be
  // null-terminated.
  if constexpr (app::optional(app::kSettings[I])) {
    return py::arg_v(app::kSettings[I].name.data(), py::none(), "None");
  } else {
    return py::arg(app::kSettings[I].name.data());
  }
}

// Defines `name` with the settings of a point as its first parameters, named as the table names
// them, followed by `Rest` (whose names and defaults are among `extra`).
template <typename... Rest, typename Function, std::size_t... I, typename... Extra>
void defineWithSettings(py::module_& m, const char* name, Function f, std::index_sequence<I...>,
                        const Extra&... extra) {
  // Taking the settings as bare handles means pybind11 converts and rejects nothing: any Python
  // object reaches givenSettings, which decides what it stands for. The handles are borrowed and
  // valid for the duration of the call. Only the `Rest` parameters go through pybind11's own
  // conversion and can raise TypeError for a wrong type.
  m.def(
      name,
      [f](Handle<I>... values, Rest... rest) { return f(SettingHandles{values...}, rest...); },
      settingArg<I>()..., extra...);
}

// What each setting takes, for the docstrings: 'device: "PELKAR" or "QUORIN"; imp: a number
// or numeric text, ohms; ...'.
std::string settingsDoc() {
  std::string out;
  for (const app::SettingInfo& s : app::kSettings) {
    if (!out.empty()) out += ";\n";
    out += fmt::format("{}: ", s.name);
    if (s.kind == app::SettingKind::number) {
      // Dereferences the unit, so each setting of kind number in the table must have one.
      out += fmt::format("a number or numeric text, {}", s.unit->name);
      continue;
    }
    for (std::size_t c = 0; c < s.choices.size(); ++c) {
      // Puts " or " before the last choice and commas before the others: three choices read "A",
      // "B" or "C", and two read "A" or "B".
      if (c > 0) out += c + 1 == s.choices.size() ? " or " : ", ";
      out += fmt::format("\"{}\"", s.choices[c]);
    }
  }
  return out;
}

// Fills types() and publishes the tables' names as module attributes, so that the Python side
// takes field and setting names from the C++ tables and keeps no copies of its own.
void defineTypes(py::module_& m) {
  // This import runs while _core is still being initialised, so lcr_accuracy._types cannot depend
  // on names from _core at its own import.
  const py::module_ defined = py::module_::import("lcr_accuracy._types");
  Types& t = types();
  py::list names;
  for (const app::FieldInfo& f : app::kResultFields) names.append(std::string(f.name));
  // The module argument sets the class's __module__. Pickle finds a class by that name, so Figures
  // has to be reachable as lcr_accuracy.Figures for its values to be pickled.
  t.figures = py::module_::import("collections")
                  .attr("namedtuple")("Figures", names, "module"_a = "lcr_accuracy");
  t.figures.attr("__doc__") =
      "The seven figures of a calculation: imp_acc, abs_acc (percent), abs_pha (degrees), "
      "upper, lower (ohms), all to 3 decimals; pha_acc (degrees) and abs_d, to 5 decimals.";
  t.componentLimits = defined.attr("ComponentLimits");
  t.voltageRange = defined.attr("VoltageRange");
  t.modelValueError = defined.attr("ModelValueError");
  t.missingKeyError = defined.attr("MissingKeyError");
  t.zeroDivisionError = defined.attr("ModelZeroDivisionError");
  m.attr("Figures") = t.figures;
  // A tuple made with a size starts with empty slots, and the loop must fill each of them before
  // Python sees it.
  py::tuple fieldNames(app::kFieldCount);
  for (std::size_t k = 0; k < app::kFieldCount; ++k) {
    fieldNames[k] = std::string(app::kResultFields[k].name);
  }
  m.attr("FIGURES") = fieldNames;
  py::tuple settingNames(app::kSettingCount);
  for (std::size_t k = 0; k < app::kSettingCount; ++k) {
    settingNames[k] = std::string(app::kSettings[k].name);
  }
  m.attr("SETTINGS") = settingNames;
  // Collected in a list first because the number of optional settings is known only after the
  // loop; published as a tuple so that it cannot be changed.
  py::list optionalNames;
  for (const app::SettingInfo& s : app::kSettings) {
    if (app::optional(s)) optionalNames.append(std::string(s.name));
  }
  m.attr("OPTIONAL_SETTINGS") = py::tuple(optionalNames);
  // For the stub's writer (make_stub.py): each setting's kind, each figure's unit and meaning.
  py::dict kinds;
  for (const app::SettingInfo& s : app::kSettings) {
    kinds[py::str(std::string(s.name))] = s.kind == app::SettingKind::choice ? "choice" : "number";
  }
  m.attr("_SETTING_KINDS") = kinds;
  py::dict meanings;
  for (const app::FieldInfo& f : app::kResultFields) {
    // The unit and its comma vanish together when there is no unit: "meaning, unit, 3 decimals"
    // against "meaning, 5 decimals".
    meanings[py::str(std::string(f.name))] = fmt::format(
        "{}{}{}, {} decimals", f.meaning, f.unit.empty() ? "" : ", ", f.unit, f.decimals);
  }
  m.attr("_FIGURE_MEANINGS") = meanings;
}

// Gives every function of `m` a text signature taken from its binding (names, defaults,
// keyword-only marks), so that inspect.signature and help() show the parameters, and records
// pybind11's typed signature of each in `_TYPED_SIGNATURES` for the stub's writer.
void addTextSignatures(py::module_& m) {
  py::dict typed;
  // This is the module's live dict, not a copy. The loop alters the functions it finds but must
  // not add or remove entries while iterating.
  for (const auto& [key, value] : m.attr("__dict__").cast<py::dict>()) {
    if (!PyCFunction_Check(value.ptr())) continue;
    // pybind11 hangs its function record on the built-in function's self object. Functions whose
    // self is no capsule are left as they are.
    PyObject* self = PyCFunction_GET_SELF(value.ptr());
    if (self == nullptr || !PyCapsule_CheckExact(self)) continue;
    // Passing the capsule's own name back satisfies the name check of PyCapsule_GetPointer without
    // knowing that name.
    auto* rec = static_cast<py::detail::function_record*>(
        PyCapsule_GetPointer(self, PyCapsule_GetName(self)));
    if (rec == nullptr || rec->next != nullptr) continue;  // no overloads here
    std::string signature = std::string(rec->name) + "(";
    for (std::size_t i = 0; i < rec->args.size(); ++i) {
      const py::detail::argument_record& a = rec->args[i];
      if (i > 0) signature += ", ";
      // nargs_pos is the number of parameters that may be positional, so the star goes before the
      // first keyword-only one. With ten settings, calculation_array reaches it at i = 10 and gets
      // "*, threads=1, as_dict=False".
      if (i == rec->nargs_pos && i > 0) signature += "*, ";
      signature += a.name;
      // The default's repr becomes source text that inspect.signature parses, so a default needs a
      // repr that is a valid Python literal, such as None, 0.9545 or ''.
      if (a.value) signature += "=" + py::repr(a.value).cast<std::string>();
    }
    signature += ")";
    // CPython splits a built-in's docstring at this marker: a first part starting with the
    // function's name and a parenthesis becomes __text_signature__, and the remainder becomes
    // __doc__. Changing the "\n--\n\n" would leave the signature in the help text.
    std::string doc = signature + "\n--\n\n" + (rec->doc != nullptr ? rec->doc : "");
    // The parameters that batch also takes, described as the operation table describes them.
    if (const app::OperationInfo* op = app::findOperation(rec->name)) {
      std::string described;
      for (const app::ArgumentInfo& a : op->arguments) {
        // The operation may take arguments that the Python function lacks, so only those matching
        // a bound parameter by name are described.
        const bool taken = std::any_of(rec->args.begin(), rec->args.end(),
                                       [&](const auto& r) { return a.name == r.name; });
        if (taken) described += fmt::format("\n    {}: {}", a.name, a.help);
      }
      if (!described.empty()) doc += "\n\nParameters:" + described;
    }
    auto* function = reinterpret_cast<PyCFunctionObject*>(value.ptr());
    // pybind11 allocates this string with strdup and frees it with the function record. The
    // replacement must come from the same allocator, and the old text is released first because
    // nothing else refers to it afterwards.
    std::free(const_cast<char*>(function->m_ml->ml_doc));
    function->m_ml->ml_doc = strdup(doc.c_str());
    typed[key] = std::string(rec->signature != nullptr ? rec->signature : "");
  }
  // Set after the loop, since adding an attribute changes the very dict being iterated.
  m.attr("_TYPED_SIGNATURES") = typed;
}

}  // namespace
}  // namespace lcrpy

PYBIND11_MODULE(_core, m) {
  using namespace lcrpy;
  m.doc() = "The accuracy model and the calculator service (compiled core of lcr_accuracy).";
  m.attr("__version__") = LCR_VERSION;
  // Has to come before addTextSignatures, which handles only the functions already present in the
  // module.
  addReaders(m);
  defineTypes(m);
  installPrintSink();
  // Placed after defineTypes, so the exception classes it raises exist by the time it can be
  // called.
  py::register_exception_translator(&translateFailures);

  // Built from the settings table, so the docstring follows the table when a setting or a choice
  // is added.
  const std::string settings = settingsDoc();
  static const std::string calculationDoc = R"(The accuracy statement for one measurement point.

)" + settings + R"(. Texts match exactly, case included; bytes holding UTF-8 are taken as
their text.

Answers the seven figures as a Figures named tuple, or None when the settings lie outside the
instrument's specified range or do not read (never raises for a setting's value).)";
  defineWithSettings(m, "calculation", &calculation, kSettingIndices, calculationDoc.c_str());

  // Joins the verdict names as settingsDoc joins choices. The last one is found by comparing
  // verdict values, so the values in the table must be distinct.
  static const std::string verdicts = [] {
    std::string out;
    for (const app::VerdictInfo& v : app::kVerdicts) {
      if (!out.empty())
        out += v.verdict == app::kVerdicts[std::size(app::kVerdicts) - 1].verdict ? " or " : ", ";
      out += fmt::format("\"{}\"", v.name);
    }
    return out;
  }();
  static const std::string assessmentDoc =
      R"(What the instrument's data sheet promises at the point of `calculation`'s settings.

Answers a dict: "verdict" ()" +
      verdicts + R"(), "reasons" (texts, most severe first; empty when
guaranteed), "permitted_level" ({"min", "max"} volts, or None when no voltage range holds the
point), "at_setting" (the settings out of their span, by name, each with the reason about
it), "result" (what `calculation` answers: Figures, or None), "instead" (what a figure
reads as where it is no figure, such as "not meaningful", by figure name) and "breakdown" (each
step of the composition with its numbers, or None when outside). Never raises for a setting's value.)";
  defineWithSettings(m, "assessment", &assessment, kSettingIndices, assessmentDoc.c_str());

  // The extra parameter types are given explicitly, because nothing in the arguments lets them be
  // deduced. Their order must match the names that follow: int for threads, bool for as_dict.
  defineWithSettings<int, bool>(m, "calculation_array", &calculationArray, kSettingIndices,
                                py::kw_only(), "threads"_a = 1, "as_dict"_a = false,
                                R"(`calculation` for every row of arrays of settings.

Each setting is a one-dimensional array (or list, or pandas Series) or one value for all rows;
the arrays must be of one length (a memoryview is read as the array it views, as NumPy reads
it). Texts come as arrays of str, bytes or objects; numbers as arrays of numbers, numeric texts
or objects; bytes are taken as their UTF-8 text. A row answers what `calculation` answers for it:
its seven figures with `defined` True, or NaN figures with `defined` False for the failure
record.

Answers a NumPy structured array with the fields imp_acc, abs_acc, abs_pha, upper, lower,
pha_acc, abs_d (float64) and defined (bool); with as_dict=True a dict of one array per field.
Runs without the interpreter lock on `threads` threads (0: one per processor). The model's
printed lines are not written for these rows.

Raises TypeError for an array that cannot hold the setting (numbers for a text, booleans or
dates for a number) and ValueError for arrays of different lengths or of more than one
dimension.)");

  // rows, quantity and decision arrive as raw handles and are judged by budget itself, whereas
  // coverage, monte_carlo and trials are converted by pybind11. A negative trials therefore raises
  // TypeError before budget runs.
  m.def("budget", &budget, "settings"_a, "part"_a, "rows"_a = py::none(), py::kw_only(),
        "quantity"_a = py::none(), "coverage"_a = 0.9545, "monte_carlo"_a = true, "trials"_a = 0,
        "decision"_a = py::none(),
        R"doc(The uncertainty budget of a part's measurement, and a decision against a tolerance.

settings: the ten settings of `calculation` in order (imp is ignored: the part gives |Z|);
part: {"value", "unit" (pF ... F, nH ... H, mΩ ... MΩ), "circuit", "phase" | "d" | "q"}; rows:
the user's contributions, each {"name", "kind" ("readings", "resolution", "compensation",
"temperature" or "free"), "target" ("impedance" in % of |Z|, "phase" in degrees, "quantity"),
"distribution" ("normal", "rectangular", "triangular", "u_shaped"), "divisor", "dof", "value",
"readings", "short_impedance", "open_admittance", "coefficient" (ppm/K), "delta_t" (K)}.
quantity: "Z", "theta", "Cs", "Cp", "Ls", "Lp", "ESR", "Rp", "D" or "Q" (default: the part's
own); coverage: probability (95.45 % is k = 2 at infinite freedom); trials: Monte Carlo trials
(0: adaptive); decision: {"nominal", "percent"} or {"lower", "upper"} in the quantity's base
unit, "rule" ("simple", "guard_banded", "non_binary"), "r", "in_tolerance" or "process_sigma",
"pfa".

Answers a dict: the data sheet's rows (rectangular, u = a/√3) and the user's, each with its
u, sensitivity, contribution and share; "combined" (u_c), "dof" (ν_eff; None when infinite),
"k", "expanded" (U), "monte_carlo" and "decision". Raises ValueError naming the row and the
cause for bad input.)doc");

  m.def(
      "advise", &advise, "settings"_a, "part"_a, "target"_a, "frequency"_a = py::none(),
      "pins"_a = py::none(),
      R"doc(The fastest settings that meet what a part needs, as a Pareto list of speed and accuracy.

settings: the ten settings of `calculation` (model, cable, bias and temperature are kept; imp
is ignored); part: as for `budget`; target: {"kind": "accuracy", "percent"}, {"kind":
"resolvable", "quantity": "ESR" | "Rs" | "D" | "Q" | "Rp"}, {"kind": "ratio", "tolerance",
"ratio" (4)} or {"kind": "uncertainty", "percent", "quantity" (a budget's, default the part's
own), "coverage" (0.9545)}: U of the data sheet's budget at most percent of the value; frequency: None or {"kind": "fixed"}, {"kind": "band", "from", "to", "count"} or
{"kind": "preset", "preset": "auto" or a test condition's name}; pins: names of settings kept
as given ("src_imp", "speed", "test_volt", "freq").

Answers a dict: "proposals" (each with its settings, verdict, record, figure, ratio, U as
"expanded", the voltage across and current through the part, and a warning), "searched",
"condition", "uncertainty_of", and
where nothing meets the target "best" and "limit". Raises ValueError for contradictory pins,
an empty band or a bad part.)doc");

  // A fresh Api is made for each call, so no state passes between calls. The string_view points
  // into the caller's str, which Python keeps alive until the call returns.
  m.def(
      "calc_imp_cap",
      [](double f, double C, std::string_view unit) { return app::Api{}.calc_imp_cap(f, C, unit); },
      "f"_a, "C"_a, "unit"_a = "",
      "Capacitive reactance magnitude in ohms (3 decimals) of C farads at f hertz; unit is not "
      "used. Raises ModelZeroDivisionError when f or C is zero.");
  m.def(
      "calc_imp_ind",
      [](double f, double L, std::string_view unit) { return app::Api{}.calc_imp_ind(f, L, unit); },
      "f"_a, "L"_a, "unit"_a = "",
      "Inductive reactance magnitude in ohms (3 decimals) of L henries at f hertz; unit is not "
      "used.");
  // The limits come back as a C++ struct that is not registered with pybind11, so componentLimits
  // rebuilds them as the Python type; returning the struct directly would fail at the conversion.
  m.def(
      "calc_back_cap",
      [](double f, double imp_low, double imp_up, std::string_view unit, double pha_acc) {
        return componentLimits(app::Api{}.calc_back_cap(f, imp_low, imp_up, unit, pha_acc));
      },
      "f"_a, "imp_low"_a, "imp_up"_a, "unit"_a, "pha_acc"_a,
      "Capacitances of the impedance limits (ohms) with the phase accuracy (degrees) at f hertz: "
      "in \"mF\", \"\u00b5F\" (micro sign), \"nF\" or \"pF\" to 3 decimals, in farads unrounded "
      "for any other unit. Raises ModelZeroDivisionError for a zero divisor (f, a limit, or "
      "pha_acc of 90 or -90).");
  m.def(
      "calc_back_ind",
      [](double f, double imp_low, double imp_up, std::string_view unit, double pha_acc) {
        return componentLimits(app::Api{}.calc_back_ind(f, imp_low, imp_up, unit, pha_acc));
      },
      "f"_a, "imp_low"_a, "imp_up"_a, "unit"_a, "pha_acc"_a,
      "Inductances of the impedance limits (ohms) with the phase accuracy (degrees) at f hertz: "
      "in \"\u00b5H\", \"mH\", \"H\" or \"nH\" to 3 decimals, in henries unrounded for any other "
      "unit. Raises ModelZeroDivisionError when f is zero.");

  // pybind11 pairs these names with the C++ parameters by position and cannot notice a swap. The
  // order differs between functions: r_source comes before range here, but after it in
  // isValidMeasurementPoint.
  m.def("getAccuracy", &calcmod::getAccuracy, "z"_a, "f"_a, "v"_a, "r_source"_a, "range"_a,
        "speed"_a, "temperature"_a, "cable"_a, "bias"_a, "device"_a, "mode"_a, "generous"_a = false,
        "useKf"_a = true,
        "The accuracy of a measurement point: (absolute impedance accuracy as a fraction, "
        "absolute phase accuracy in degrees), unrounded, with the phase measurement accuracy at "
        "least 0.03 degrees. `range` is the measurement range designation for the calibration "
        "term. A point in a row without guaranteed accuracy answers (0, 0). Raises "
        "ModelValueError, MissingKeyError or ModelZeroDivisionError.");
  m.def("isValidMeasurementPoint", &calcmod::isValidMeasurementPoint, "z"_a, "f"_a, "v"_a,
        "range"_a, "r_source"_a,
        "True when the point lies in an accuracy range of r_source (\"10R\" or \"100R\") and the "
        "level v (volts) in its voltage range; `range` is not consulted. Raises ModelValueError "
        "for another source.");
  // Bound through the wrapper above, since the model's own function answers with an optional
  // reference to a C++ row.
  m.def("getVoltageRange", &voltageRange, "r_source"_a, "z"_a, "f"_a,
        "The first voltage range of r_source that holds impedance z (ohms) at frequency f (hertz; "
        "0 selects the DC rows), as a VoltageRange, or None. Raises ModelValueError for a source "
        "other than \"10R\" and \"100R\".");
  // `generous` defaults to true here but to false in getAccuracy, so a caller comparing the two
  // should pass it explicitly.
  m.def("getMinMaxFrequencyForSweepSettings", &calcmod::getMinMaxFrequencyForSweepSettings,
        "voltage"_a, "impedance"_a, "r_source"_a, "generous"_a = true,
        "The lowest and highest frequency (hertz) of a sweep over resistance `impedance` (ohms) "
        "at `voltage` volts from source r_source (the number 10 or 100). Raises ModelValueError "
        "\"Could not resolve sweeppair: ...\" saying why no sweep fits.");
  m.def("RangeToFloat", &calcmod::RangeToFloat, "designation"_a,
        "The value in ohms of a range designation (\"300R\", \"1K\", \"10MEG\"). Raises "
        "ModelValueError when it does not read.");
  m.def("FloatToRange", &calcmod::FloatToRange, "value"_a,
        "The range designation of a value in ohms (\"0.3R\", \"470R\", \"10K\", \"25MEG\").");
  // Must stay last: a function defined after this call would have neither a text signature nor an
  // entry in _TYPED_SIGNATURES.
  addTextSignatures(m);
}
