// SPDX-License-Identifier: MIT
#include "Columns.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "Conversions.h"
#include "app/WorkPool.h"

namespace lcrpy {
namespace {

// One thread per this many rows at least: waking one costs microseconds.
constexpr std::size_t kRowsPerThread = 16384;
// Rows a thread takes at a time: few enough to share out uneven rows, many enough to make the
// shared counter cheap.
constexpr std::size_t kRowChunk = 2048;

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The UTF-8 text of a NumPy UCS-4 cell without its padding; a cell holding something that is not
// a character (a surrogate, a value beyond U+10FFFF) reads as kNoText, as a str that cannot be
// encoded does.
void decodeUcs4(const char* cell, std::size_t size, std::string& out) {
  out.clear();
  std::size_t count = size / 4;
  const auto unit = [&](std::size_t k) {
    char32_t c;
    std::memcpy(&c, cell + 4 * k, sizeof c);
    return c;
  };
  while (count > 0 && unit(count - 1) == 0) --count;
  for (std::size_t k = 0; k < count; ++k) {
    const char32_t c = unit(k);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.assign(kNoText);
      return;
    }
    appendUtf8(c, out);
  }
}

py::module_ numpy() { return py::module_::import("numpy"); }

// `value` as an array when it is one or array-like (a list, a tuple, a pandas Series, a
// memoryview, as NumPy reads them); nothing for a single value: a str, bytes, a number, None, or
// an array of no dimension, which `value` then becomes the item of.
bool asArray(py::object& value, py::array& out) {
  PyObject* object = value.ptr();
  if (PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object)) return false;
  if (py::isinstance(value, numpy().attr("ma").attr("MaskedArray"))) {
    // Masked cells are missing: as objects they are None, which is no text and no number.
    const py::object ma = numpy().attr("ma");
    out = numpy().attr("where")(ma.attr("getmaskarray")(value), py::none(),
                                ma.attr("getdata")(value).attr("astype")("O"));
  } else if (py::isinstance<py::array>(value)) {
    out = py::reinterpret_borrow<py::array>(value);
  } else if (PyList_Check(object) || PyTuple_Check(object) || PyMemoryView_Check(object) ||
             py::hasattr(value, "__array__")) {
    out = numpy().attr("asarray")(value);
  } else {
    return false;
  }
  if (out.ndim() != 0) return true;
  // An array of no dimension stands for its one item.
  if (py::isinstance<py::array>(value)) value = out.attr("item")();
  return false;
}

void requireOneDimension(std::string_view name, const py::array& array) {
  if (array.ndim() != 1) {
    throw py::value_error(fmt::format("argument '{}' must be one-dimensional, not of shape {}",
                                      name, py::str(array.attr("shape")).cast<std::string>()));
  }
}

char kindOf(const py::array& array) { return array.dtype().kind(); }

std::string dtypeText(const py::array& array) { return py::str(array.dtype()).cast<std::string>(); }

// An array in native byte order and contiguous, so that cells are read in place.
py::array nativeContiguous(const py::array& array) {
  py::object dtype = array.dtype();
  if (!dtype.attr("isnative").cast<bool>()) dtype = dtype.attr("newbyteorder")("=");
  return numpy().attr("ascontiguousarray")(array, py::arg("dtype") = dtype);
}

// Equal UCS-4 cells, compared a word at a time: the cache's lookups are most of the cost of a row
// after the calculation itself. `size` is a multiple of 4.
inline bool sameCell(const char* a, const char* b, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) return false;
  }
  if (i < size) {
    std::uint32_t x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    return x == y;
  }
  return true;
}

// A hash of a text's bytes: the words folded together, then mixed once. Equal texts must meet
// in one slot; unequal ones rarely do.
inline std::uint64_t hashBytes(const char* text, std::size_t size) {
  std::uint64_t h = size;
  std::size_t i = 0;
  int turn = 0;
  for (; i + 8 <= size; i += 8, turn = (turn + 19) % 64) {
    std::uint64_t w;
    std::memcpy(&w, text + i, sizeof w);
    h ^= turn == 0 ? w : (w << turn) | (w >> (64 - turn));
  }
  if (i < size) {
    std::uint64_t w = 0;
    std::memcpy(&w, text + i, size - i);
    h ^= turn == 0 ? w : (w << turn) | (w >> (64 - turn));
  }
  return h * 0x9E3779B97F4A7C15u;  // the high bits are the best mixed
}

// A hash of the first 16 bytes of a cell (four characters, which tell the listed texts apart);
// a longer cell differing later only shares a slot.
inline std::uint64_t hashCell(const char* cell, std::size_t size) {
  return hashBytes(cell, std::min<std::size_t>(size, 16));
}

}  // namespace

std::string_view TextCache::text(const char* cell, std::size_t size) {
  // Two slots per hash, so that two texts of a column that meet in one slot do not drive each
  // other out; no search whose branches follow the data.
  const auto first = static_cast<std::size_t>(hashCell(cell, size) >> (64 - kEntryBits));
  const std::size_t second = first ^ 1;
  for (const std::size_t k : {first, second}) {
    const Entry& e = entries_[k];
    if (e.cell.size() == size && sameCell(e.cell.data(), cell, size)) return e.text;
  }
  Entry& e =
      entries_[entries_[first].cell.empty() || !entries_[second].cell.empty() ? first : second];
  e.cell.assign(cell, size);
  decodeUcs4(cell, size, e.text);
  return e.text;
}

TextColumn::TextColumn(std::string_view name, py::handle value) : name_(name) {
  py::array array;
  py::object item = py::reinterpret_borrow<py::object>(value);
  if (!asArray(item, array)) {
    std::string storage;
    one_ = std::string(settingText(item, storage));
    return;
  }
  requireOneDimension(name, array);
  rows_ = static_cast<std::size_t>(array.shape(0));
  if (rows_ == 0) {
    form_ = Form::codes;  // no cells to read, whatever their type
    return;
  }
  switch (kindOf(array)) {
    case 'U':
      form_ = Form::ucs4;
      break;
    case 'S':
      form_ = Form::bytes;
      break;
    case 'O':
      form_ = Form::codes;
      readObjects(array);
      return;
    default:
      throw py::type_error(fmt::format(
          "argument '{}' must hold texts (str, bytes or objects), not {}", name, dtypeText(array)));
  }
  array_ = nativeContiguous(array);
  data_ = static_cast<const char*>(array_.data());
  itemsize_ = static_cast<std::size_t>(array_.itemsize());
  stride_ = itemsize_;
}

void TextColumn::readObjects(const py::array& array) {
  // Texts repeat: each distinct one is kept once and the rows hold its index. A direct-mapped
  // table of recent texts before the map spares most rows the map's hashing.
  struct Recent {
    std::string text;
    std::uint32_t code = 0;
    bool used = false;
  };
  constexpr int kRecentBits = 6;
  std::array<Recent, std::size_t{1} << kRecentBits> recent;
  std::unordered_map<std::string, std::uint32_t> index;
  codes_.resize(rows_);
  const py::array objects = numpy().attr("ascontiguousarray")(array);
  auto* cells = static_cast<PyObject* const*>(objects.data());
  for (std::size_t i = 0; i < rows_; ++i) {
    std::string_view text;
    if (!utf8(cells[i], text)) text = kNoText;
    Recent& slot = recent[hashBytes(text.data(), text.size()) >> (64 - kRecentBits)];
    if (!slot.used || slot.text != text) {
      const auto [found, added] =
          index.try_emplace(std::string(text), static_cast<std::uint32_t>(distinct_.size()));
      if (added) distinct_.emplace_back(text);
      slot.text.assign(text);
      slot.code = found->second;
      slot.used = true;
    }
    codes_[i] = slot.code;
  }
}

NumberColumn::NumberColumn(std::string_view name, py::handle value) : name_(name) {
  py::array array;
  py::object item = py::reinterpret_borrow<py::object>(value);
  if (!asArray(item, array)) {
    oneValid_ = settingNumber(item, one_);
    return;
  }
  requireOneDimension(name, array);
  rows_ = static_cast<std::size_t>(array.shape(0));
  single_ = false;
  if (rows_ == 0) return;  // no cells to read, whatever their type (an empty list is float64)
  const char kind = kindOf(array);
  if (kind == 'f' || kind == 'i' || kind == 'u') {
    array_ = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
    if (!array_) throw py::error_already_set();
    values_ = array_.data();
    return;
  }
  if (kind != 'U' && kind != 'S' && kind != 'O') {
    throw py::type_error(fmt::format("argument '{}' must hold numbers or numeric texts, not {}",
                                     name, dtypeText(array)));
  }
  converted_.resize(rows_);
  valid_.assign(rows_, 1);
  const py::array cells = nativeContiguous(array);
  const auto* data = static_cast<const char*>(cells.data());
  const auto itemsize = static_cast<std::size_t>(cells.itemsize());
  std::string text;
  for (std::size_t i = 0; i < rows_; ++i) {
    const char* cell = data + i * itemsize;
    bool ok = false;
    if (kind == 'O') {
      ok = settingNumber(*reinterpret_cast<PyObject* const*>(cell), converted_[i]);
    } else if (kind == 'U') {
      decodeUcs4(cell, itemsize, text);
      ok = app::Numeric(std::string_view(text)).toDouble(converted_[i]);
    } else {
      std::size_t size = itemsize;
      while (size > 0 && cell[size - 1] == '\0') --size;
      ok = app::Numeric(std::string_view(cell, size)).toDouble(converted_[i]);
    }
    valid_[i] = ok ? 1 : 0;
  }
  values_ = converted_.data();
}

SettingColumns::SettingColumns(const std::array<py::handle, app::kSettingCount>& values) {
  for (const app::SettingInfo& s : app::kSettings) {
    const auto i = static_cast<std::size_t>(s.setting);
    const bool omitted = app::optional(s) && values[i].is_none();
    if (s.kind == app::SettingKind::choice) {
      texts[i].emplace(s.name, omitted ? py::str(std::string(s.default_text)) : values[i]);
    } else {
      numbers[i].emplace(s.name, omitted ? py::float_(s.default_number) : values[i]);
    }
  }
}

std::size_t SettingColumns::rows() const {
  struct Seen {
    std::string_view name;
    std::size_t rows;
  };
  std::optional<Seen> first;
  for (std::size_t i = 0; i < app::kSettingCount; ++i) {
    const bool single = texts[i] ? texts[i]->single() : numbers[i]->single();
    if (single) continue;
    const Seen s = texts[i] ? Seen{texts[i]->name(), texts[i]->rows()}
                            : Seen{numbers[i]->name(), numbers[i]->rows()};
    if (!first) {
      first = s;
    } else if (s.rows != first->rows) {
      throw py::value_error(fmt::format("argument '{}' has {} rows, but '{}' has {}", s.name,
                                        s.rows, first->name, first->rows));
    }
  }
  return first ? first->rows : 1;
}

namespace {

using WorkerCaches = std::array<TextCache, app::kSettingCount>;

void calculateRange(const SettingColumns& c, std::size_t begin, std::size_t end, const Outputs& out,
                    WorkerCaches& caches) {
  const app::Api api;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr std::size_t kAhead = 32;  // rows
  app::GivenSettings given;
  for (std::size_t i = begin; i < end; ++i) {
    for (std::size_t s = 0; s < app::kSettingCount; ++s) {
      if (c.texts[s]) {
        c.texts[s]->prefetch(i + kAhead);
        given.texts[s] = c.texts[s]->at(i, caches[s]);
      } else {
        given.numbers[s] = c.numbers[s]->at(i);
      }
    }
    const app::CalculationResult r = app::calculate(api, given);
    for (std::size_t k = 0; k < app::kFieldCount; ++k) {
      const double x = r.defined ? r.*app::kResultFields[k].member : kNaN;
      std::memcpy(out.figures[k] + i * out.figureStrides[k], &x, sizeof x);
    }
    if (out.definedEndsRecord) {
      const std::uint64_t word = r.defined ? 1 : 0;  // the flag's byte first, little-endian
      std::memcpy(out.defined + i * out.definedStride, &word, sizeof word);
    } else {
      out.defined[i * out.definedStride] = r.defined ? 1 : 0;
    }
  }
}

}  // namespace

void calculateRows(const SettingColumns& columns, std::size_t rows, const Outputs& out,
                   unsigned threads) {
  const std::size_t most = std::max<std::size_t>(1, rows / kRowsPerThread);
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, threads), most));
  std::atomic<std::size_t> next{0};
  std::mutex failed;
  std::exception_ptr failure;
  const auto work = [&] {
    const QuietPrinting quiet;
    WorkerCaches caches;
    for (;;) {
      const std::size_t begin = next.fetch_add(kRowChunk, std::memory_order_relaxed);
      if (begin >= rows) return;
      try {
        calculateRange(columns, begin, std::min(begin + kRowChunk, rows), out, caches);
      } catch (...) {
        const std::lock_guard lock(failed);
        if (!failure) failure = std::current_exception();
        next.store(rows);  // the others stop at their next chunk
        return;
      }
    }
  };
  app::WorkPool::instance().run(work, workers - 1);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lcrpy
