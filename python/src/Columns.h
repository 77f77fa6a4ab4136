// SPDX-License-Identifier: MIT
// The settings of `calculation` as columns over many rows, read from NumPy arrays or one value
// for all rows, and the calculation of every row on several threads.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Api.h"
#include "app/Description.h"
#include "app/ResultFields.h"

namespace lcrpy {

namespace py = pybind11;

/// The texts a worker decoded from one column of UCS-4 cells (NumPy's "U" arrays).
class TextCache {
 public:
  /// The UTF-8 text of a cell of `size` bytes (a multiple of 4), all of one column.
  std::string_view text(const char* cell, std::size_t size);

 private:
  struct Entry {
    std::string cell;
    std::string text;
  };
  static constexpr int kEntryBits = 6;
  std::array<Entry, std::size_t{1} << kEntryBits> entries_;
};

/// A text setting: one text for all rows, or a text per row.
class TextColumn {
 public:
  /// Reads `value` (with the interpreter held): a str or other single value (as `calculation`
  /// takes it), or a one-dimensional array of str, bytes or Python objects. Throws TypeError
  /// naming `name` for an array of another kind and ValueError for more than one dimension.
  TextColumn(std::string_view name, py::handle value);

  bool single() const noexcept { return form_ == Form::single; }
  std::size_t rows() const noexcept { return rows_; }
  std::string_view name() const noexcept { return name_; }

  /// Asks for the cells of row `i` ahead of their use: a column of "U" cells is the largest
  /// stream a row reads.
  void prefetch(std::size_t i) const noexcept {
    if ((form_ == Form::ucs4 || form_ == Form::bytes) && i < rows_) {
      __builtin_prefetch(data_ + i * stride_);
    }
  }

  /// The text of row `i` (any `i` for a single value); `cache` belongs to the calling worker.
  std::string_view at(std::size_t i, TextCache& cache) const {
    switch (form_) {
      case Form::single:
        return one_;
      case Form::bytes: {
        const char* cell = data_ + i * stride_;
        std::size_t size = itemsize_;
        while (size > 0 && cell[size - 1] == '\0') --size;
        return {cell, size};
      }
      case Form::ucs4:
        return cache.text(data_ + i * stride_, itemsize_);
      case Form::codes:
        return distinct_[codes_[i]];
    }
    return one_;
  }

 private:
  enum class Form : std::uint8_t { single, bytes, ucs4, codes };
  void readObjects(const py::array& array);

  std::string name_;
  Form form_ = Form::single;
  std::size_t rows_ = 1;
  std::string one_;
  py::array array_;  // keeps the cells of `bytes` and `ucs4`
  const char* data_ = nullptr;
  std::size_t stride_ = 0;
  std::size_t itemsize_ = 0;
  std::vector<std::uint32_t> codes_;
  std::vector<std::string> distinct_;
};

/// A numeric setting: one value for all rows, or a value per row.
class NumberColumn {
 public:
  /// Reads `value` (with the interpreter held): a single value as `calculation` takes it, or a
  /// one-dimensional array of numbers, numeric texts or Python objects. Throws TypeError naming
  /// `name` for an array of booleans, complex numbers, dates or records, and ValueError for more
  /// than one dimension.
  NumberColumn(std::string_view name, py::handle value);

  bool single() const noexcept { return single_; }
  std::size_t rows() const noexcept { return rows_; }
  std::string_view name() const noexcept { return name_; }

  /// The setting of row `i` as `calculation` receives it.
  app::Numeric at(std::size_t i) const noexcept {
    if (single_) return oneValid_ ? app::Numeric(one_) : app::Numeric::invalid();
    if (!valid_.empty() && valid_[i] == 0) return app::Numeric::invalid();
    return app::Numeric(values_[i]);
  }

 private:
  std::string name_;
  std::size_t rows_ = 1;
  bool single_ = true;
  double one_ = 0;
  bool oneValid_ = false;
  py::array_t<double> array_;  // keeps values_ when it points into an array
  std::vector<double> converted_;
  std::vector<std::uint8_t> valid_;  // empty when every row converts
  const double* values_ = nullptr;
};

/// The settings of a point over many rows, indexed by app::Setting: a text column for each
/// choice, a number column for each number.
struct SettingColumns {
  /// Reads the value of each setting, in the table's order (with the interpreter held).
  explicit SettingColumns(const std::array<py::handle, app::kSettingCount>& values);

  std::array<std::optional<TextColumn>, app::kSettingCount> texts;
  std::array<std::optional<NumberColumn>, app::kSettingCount> numbers;

  /// The number of rows: that of the arrays (which must agree, else ValueError naming two of
  /// them), or 1 when every setting is a single value.
  std::size_t rows() const;
};

/// Where the answers go: one strided output per figure and one for the flag `defined`.
struct Outputs {
  std::array<char*, app::kFieldCount> figures{};
  std::array<std::size_t, app::kFieldCount> figureStrides{};
  char* defined = nullptr;
  std::size_t definedStride = 0;
  /// `defined` is the first byte of its record's last 8, the rest padding: written as one word,
  /// zeros after the flag, so that records need no zeroing beforehand.
  bool definedEndsRecord = false;
};

/// Calculates rows [0, rows) into `out` on up to `threads` threads, without the interpreter:
/// NaN figures and `defined` false for a failure record. The model's printed lines are off.
void calculateRows(const SettingColumns& columns, std::size_t rows, const Outputs& out,
                   unsigned threads);

}  // namespace lcrpy
