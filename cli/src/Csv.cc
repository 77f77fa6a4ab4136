// SPDX-License-Identifier: MIT
#include "Csv.h"

#include <fmt/format.h>

#include <stdexcept>

#include "app/JsonSurface.h"

namespace cli {
namespace {

constexpr std::string_view kFigures[] = {"imp_acc", "abs_acc", "abs_pha", "upper",
                                         "lower",   "pha_acc", "abs_d"};
constexpr std::string_view kErrorColumn = "error";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether the record so far ends inside a quoted field.
bool insideQuotes(std::string_view text) {
  bool inside = false;
  for (char c : text) {
    if (c == '"') inside = !inside;  // "" inside a field toggles twice
  }
  return inside;
}

}  // namespace

std::optional<std::vector<std::string>> splitCsv(std::string_view record, std::string& error) {
  std::vector<std::string> fields(1);
  std::size_t i = 0;
  while (i <= record.size()) {
    std::string& field = fields.back();
    if (i < record.size() && record[i] == '"') {
      for (++i;; ++i) {
        if (i >= record.size()) {
          error = "a quoted field is not closed";
          return std::nullopt;
        }
        if (record[i] == '"') {
          if (i + 1 < record.size() && record[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        field += record[i];
      }
      if (i < record.size() && record[i] != ',') {
        error = "text after a closing quote";
        return std::nullopt;
      }
    } else {
      const std::size_t comma = std::min(record.find(',', i), record.size());
      field.assign(record.substr(i, comma - i));
      i = comma;
    }
    if (i >= record.size()) break;
    fields.emplace_back();
    ++i;  // the comma
  }
  return fields;
}

void appendCsvField(std::string_view field, std::string& out) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool CsvRecordReader::next(Record& record) {
  if (!lines_.next(record)) return false;
  if (record.tooLong || !insideQuotes(record.text)) return true;
  joined_.assign(record.text);
  const std::uint64_t first = record.number;
  Record line{};
  bool tooLong = false;
  while (insideQuotes(joined_) && lines_.next(line)) {
    tooLong = tooLong || line.tooLong || joined_.size() + 1 + line.text.size() > lines_.maxLength();
    if (tooLong) {
      joined_.clear();
    } else {
      joined_.append("\n").append(line.text);
    }
    if (tooLong) break;
  }
  record = {tooLong ? std::string_view() : std::string_view(joined_), first, tooLong};
  return true;
}

CsvCalculation::CsvCalculation(const app::Api& api, const Record& header, std::size_t maxLength)
    : api_(api), maxLength_(maxLength) {
  std::string error;
  auto columns = header.tooLong ? std::nullopt : splitCsv(header.text, error);
  if (!columns) {
    throw std::runtime_error(fmt::format(
        "CSV header: {}", header.tooLong ? fmt::format("longer than {} bytes", maxLength) : error));
  }
  columns_ = std::move(*columns);
  for (std::size_t s = 0; s < kSettings.size(); ++s) {
    std::size_t c = 0;
    while (c < columns_.size() && trimmed(columns_[c]) != kSettings[s]) ++c;
    if (c == columns_.size()) {
      throw std::runtime_error(fmt::format("CSV header has no column \"{}\"", kSettings[s]));
    }
    settingColumn_[s] = c;
  }
}

std::string CsvCalculation::header() const {
  std::string out;
  for (const std::string& column : columns_) {
    appendCsvField(column, out);
    out += ',';
  }
  for (std::string_view figure : kFigures) out.append(figure).append(",");
  out.append(kErrorColumn).append("\n");
  return out;
}

void CsvCalculation::appendFailure(const Record& row, const std::string& message,
                                   std::string& out) const {
  // The row's own cells cannot be trusted to line up with the header: leave them empty.
  out.append(columns_.size() + std::size(kFigures), ',');
  appendCsvField(fmt::format("line {}: {}", row.number, message), out);
  out += '\n';
}

void CsvCalculation::answer(const Record& row, std::string& out) const {
  if (row.tooLong) return appendFailure(row, fmt::format("longer than {} bytes", maxLength_), out);
  std::string error;
  const auto fields = splitCsv(row.text, error);
  if (!fields) return appendFailure(row, error, out);
  if (fields->size() != columns_.size()) {
    return appendFailure(
        row, fmt::format("{} fields where the header has {}", fields->size(), columns_.size()),
        out);
  }
  app::Json args = app::Json::array();
  for (std::size_t column : settingColumn_) args.push_back((*fields)[column]);
  app::Json result;
  try {
    result = app::callOperation(api_, "calculation", args);
  } catch (const app::CallError& e) {
    return appendFailure(row, fmt::format("{}: {}", app::toString(e.kind()), e.what()), out);
  }
  for (const std::string& field : *fields) {
    appendCsvField(field, out);
    out += ',';
  }
  for (std::string_view figure : kFigures) {
    const app::Json& value = result[std::string(figure)];
    out += value.is_string() ? value.get<std::string>() : value.dump();
    out += ',';
  }
  out += '\n';  // the error column stays empty
}

}  // namespace cli
