// SPDX-License-Identifier: MIT
#include "Csv.h"

#include <fmt/format.h>

#include <span>
#include <stdexcept>

#include "Options.h"
#include "Quantity.h"
#include "app/JsonWriter.h"
#include "app/ResultFields.h"

namespace cli {
namespace {

constexpr std::string_view kVerdictColumn = "verdict";
// Where an optional setting has no column: its default.
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
constexpr std::string_view kErrorColumn = "error";
// The UTF-8 encoding of U+FEFF. Left in place, it would become part of the first column's name and
// stop it from matching a setting.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Returns a view into `text`, so it is valid only as long as that is. Used for matching names and
// reading settings; the cells copied to the output keep their spaces.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Where a reader of a record stands after each byte.
enum class State { fieldStart, unquoted, quoted, afterQuote, malformed };

// The one set of quoting rules, shared by insideQuotes and splitCsv, so that joining lines and
// splitting fields cannot disagree. Once malformed, a record stays so.
State step(State state, char c) {
  switch (state) {
    case State::fieldStart:
      // A quote opens a field only as its very first character. With a space before it the field
      // is already unquoted, and the quote then makes the record malformed.
      return c == '"' ? State::quoted : c == ',' ? State::fieldStart : State::unquoted;
    case State::unquoted:
      return c == ',' ? State::fieldStart : c == '"' ? State::malformed : State::unquoted;
    case State::quoted:
      return c == '"' ? State::afterQuote : State::quoted;
    case State::afterQuote:  // "" stands for a quote
      return c == '"' ? State::quoted : c == ',' ? State::fieldStart : State::malformed;
    case State::malformed:
      break;
  }
  return State::malformed;
}

// Whether the record so far ends inside a quoted field, so that the next line belongs to it.
// A malformed record ends where its line does: its error stays its own.
bool insideQuotes(std::string_view text) {
  State state = State::fieldStart;
  for (char c : text) {
    state = step(state, c);
    if (state == State::malformed) return false;
  }
  return state == State::quoted;
}

}  // namespace

// Walks the record once, with `state` the position before a character and `next` the one after it.
// There is at least one field: an empty record gives one empty field, and "a," gives two.
std::optional<std::vector<std::string>> splitCsv(std::string_view record, std::string& error) {
  std::vector<std::string> fields(1);
  State state = State::fieldStart;
  for (char c : record) {
    const State next = step(state, c);
    if (next == State::malformed) {
      // The state before the bad character tells the two errors apart.
      error = state == State::afterQuote ? "text after a closing quote"
                                         : "a quote inside an unquoted field";
      return std::nullopt;
    }
    // Opening quotes, closing quotes and separating commas are not content. In "a""b" the first
    // inner quote looks like a closing one and is dropped, the second returns to `quoted` and is
    // kept, giving a"b.
    const bool delimiter = (state == State::fieldStart && next == State::quoted) ||
                           (state == State::quoted && next == State::afterQuote) ||
                           next == State::fieldStart;
    if (next == State::fieldStart) fields.emplace_back();
    if (!delimiter) fields.back() += c;  // in afterQuote → quoted, the second quote of ""
    state = next;
  }
  // The record ended with its quote still open, as happens when the input runs out inside a field.
  if (state == State::quoted) {
    error = "a quoted field is not closed";
    return std::nullopt;
  }
  return fields;
}

bool CsvRecordReader::next(Record& record) {
  if (!lines_.next(record)) return false;
  if (first_) {
    first_ = false;
    if (record.text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      record.text.remove_prefix(kByteOrderMark.size());
    }
  }
  if (record.tooLong || !insideQuotes(record.text)) return true;
  joined_.assign(record.text);
  const std::uint64_t first = record.number;
  // A line break inside quotes is the field's own text: CR LF stays CR LF.
  bool crlf = record.crlf;
  Record line{};
  bool tooLong = false;
  while (insideQuotes(joined_) && lines_.next(line)) {
    const std::string_view lineBreak = crlf ? "\r\n" : "\n";
    tooLong = tooLong || line.tooLong ||
              joined_.size() + lineBreak.size() + line.text.size() > lines_.maxLength();
    if (tooLong) {
      joined_.clear();
      break;
    }
    joined_.append(lineBreak).append(line.text);
    crlf = line.crlf;
  }
  record = {tooLong ? std::string_view() : std::string_view(joined_), first, tooLong};
  return true;
}

CsvCalculation::CsvCalculation(const app::Analysis& analysis, const Record& header,
                               std::size_t maxLength)
    : analysis_(analysis), maxLength_(maxLength) {
  std::string error;
  auto columns = header.tooLong ? std::nullopt : splitCsv(header.text, error);
  if (!columns) {
    throw std::runtime_error(fmt::format(
        "CSV header: {}", header.tooLong ? fmt::format("longer than {} bytes", maxLength) : error));
  }
  columns_ = std::move(*columns);
  for (const app::SettingInfo& s : app::kSettings) {
    std::size_t c = 0;
    while (c < columns_.size() && trimmed(columns_[c]) != s.name) ++c;
    // A setting left out takes the page's default; the point itself (imp, freq) is asked for,
    // so that a misspelt column is not read as the default.
    if (c == columns_.size() && !s.required) {
      c = kNoColumn;
    } else if (c == columns_.size()) {
      throw std::runtime_error(fmt::format("CSV header has no column \"{}\"", s.name));
    }
    settingColumn_[static_cast<std::size_t>(s.setting)] = c;
  }
}

// Fixes the output layout: the input columns, the result figures, the verdict and the error. The
// rows that answer and appendFailure write must have this same number of fields.
std::string CsvCalculation::header() const {
  std::string out;
  for (const std::string& column : columns_) {
    appendCsvField(column, out);
    out += ',';
  }
  for (const app::FieldInfo& f : app::kResultFields) out.append(f.name).append(",");
  out.append(kVerdictColumn).append(",").append(kErrorColumn).append("\n");
  return out;
}

void CsvCalculation::appendFailure(const Record& row, const std::string& message,
                                   std::string& out) const {
  // The row's own cells cannot be trusted to line up with the header: leave them empty.
  out.append(columns_.size() + app::kFieldCount + 1, ',');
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
  const auto cell = [&](const app::SettingInfo& s) {
    const std::size_t c = settingColumn_[static_cast<std::size_t>(s.setting)];
    return c == kNoColumn ? s.default_text : trimmed((*fields)[c]);
  };
  for (const std::string& field : *fields) {
    appendCsvField(field, out);
    out += ',';
  }
  app::GivenSettings given;
  for (const app::SettingInfo& s : app::kSettings) {
    const auto i = static_cast<std::size_t>(s.setting);
    if (s.kind == app::SettingKind::choice) {
      given.texts[i] = cell(s);
      continue;
    }
    const std::string_view text = cell(s);
    const std::optional<double> value = parseQuantity(text, s.unit->spellings);
    if (!value) {
      // The cells line up: the row stays, without figures, and the error names the cell.
      out.append(app::kFieldCount + 1, ',');
      // The row's own cells say where it is: the reason alone, so that reasons group.
      appendCsvField(fmt::format("{}: {}", s.name, unreadableQuantity(text, s.unit->spellings)),
                     out);
      out += '\n';
      return;
    }
    given.numbers[i] = app::Numeric(*value);
  }
  const app::Assessment a = analysis_.assessment(given);
  // No figures: empty cells, so that the columns stay numeric; the verdict and reason say why.
  for (const app::FieldInfo& f : app::kResultFields) {
    if (a.result.defined) app::writeJsonNumber(a.result.*f.member, out);
    out += ',';
  }
  out.append(app::toString(a.verdict)).append(",");
  if (a.verdict == app::Verdict::outside) {
    std::string reasons;
    for (const std::string& reason : a.reasons) {
      if (!reasons.empty()) reasons += ' ';
      reasons += reason;
    }
    appendCsvField(reasons, out);
  }
  out += '\n';
}

}  // namespace cli
