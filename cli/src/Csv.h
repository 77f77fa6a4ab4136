// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineReader.h"
#include "app/Api.h"

namespace cli {

/// Splits one CSV record into its fields (RFC 4180: commas, fields in double quotes with ""
/// for a quote, line breaks inside quotes). Answers nothing when a quoted field is not closed
/// or text follows its closing quote; `error` then says why.
std::optional<std::vector<std::string>> splitCsv(std::string_view record, std::string& error);

/// Appends `field` to `out`, in double quotes when it holds a comma, a quote or a line break.
void appendCsvField(std::string_view field, std::string& out);

/// Joins the lines of a LineReader into CSV records: a record goes on past a line break that
/// stands inside a quoted field, up to the reader's length limit.
class CsvRecordReader {
 public:
  explicit CsvRecordReader(LineReader& lines) : lines_(lines) {}
  bool next(Record& record);

 private:
  LineReader& lines_;
  std::string joined_;
};

/// Computes `calculation` for the rows of a CSV file whose header names its ten settings
/// (device, src_imp, imp, freq, test_volt, speed, cable, bias, mode, temperature), in any
/// order and among other columns. Each output row is the input row followed by the seven
/// figures and an error column, empty when the row could be computed.
class CsvCalculation {
 public:
  /// The settings' column names, in the order of the operation's arguments.
  static constexpr std::array<std::string_view, 10> kSettings = {
      "device", "src_imp", "imp",  "freq", "test_volt",
      "speed",  "cable",   "bias", "mode", "temperature"};

  /// Reads the header. Throws std::runtime_error when it is malformed or lacks a setting.
  CsvCalculation(const app::Api& api, const Record& header, std::size_t maxLength);

  /// The output header row, with its line break.
  std::string header() const;

  /// Appends the output row for `row`, with its line break. Never throws but for lack of memory.
  void answer(const Record& row, std::string& out) const;

 private:
  void appendFailure(const Record& row, const std::string& message, std::string& out) const;

  const app::Api& api_;
  std::size_t maxLength_;
  std::vector<std::string> columns_;
  std::array<std::size_t, kSettings.size()> settingColumn_{};
};

}  // namespace cli
