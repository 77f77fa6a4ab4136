// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineReader.h"
#include "app/Analysis.h"
#include "app/CsvField.h"
#include "app/Description.h"

namespace cli {

/// Splits one CSV record into its fields (RFC 4180: commas, fields in double quotes with ""
/// for a quote, line breaks inside quotes). Answers nothing when a quoted field is not closed,
/// text follows its closing quote, or a quote stands inside an unquoted field; `error` then says
/// why.
std::optional<std::vector<std::string>> splitCsv(std::string_view record, std::string& error);

using app::appendCsvField;
using app::plainNumber;

/// Joins the lines of a LineReader into CSV records: a record goes on past a line break that
/// stands inside a quoted field (one opened at the start of a field), keeping it as it was (LF or
/// CR LF), up to the reader's length limit. A UTF-8 byte-order mark before the first record is
/// dropped.
class CsvRecordReader {
 public:
  explicit CsvRecordReader(LineReader& lines) : lines_(lines) {}
  bool next(Record& record);

 private:
  LineReader& lines_;
  std::string joined_;
  bool first_ = true;
};

/// Assesses the points of a CSV file whose header names the settings of a point (app::kSettings,
/// by their wire names), in any order and among other columns; a setting other than imp and freq
/// left out takes the page's default. Numeric cells take the forms of the tool's options ("1k",
/// "10 kHz", "500mV"). Each output row is the input row followed by the seven figures (empty
/// cells where there are none), the verdict and an error column that says why a row has no
/// figures: an unreadable cell or the reasons of the `outside` verdict, or for a record that
/// cannot be read (a row of empty cells) its line and why.
class CsvCalculation {
 public:
  /// Reads the header. Throws std::runtime_error when it is malformed or lacks imp or freq.
  CsvCalculation(const app::Analysis& analysis, const Record& header, std::size_t maxLength);

  /// The output header row, with its line break.
  std::string header() const;

  /// Appends the output row for `row`, with its line break. Never throws but for lack of memory.
  void answer(const Record& row, std::string& out) const;

 private:
  void appendFailure(const Record& row, const std::string& message, std::string& out) const;

  const app::Analysis& analysis_;
  std::size_t maxLength_;
  std::vector<std::string> columns_;
  std::array<std::size_t, app::kSettingCount> settingColumn_{};
};

}  // namespace cli
