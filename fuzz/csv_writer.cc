// SPDX-License-Identifier: MIT
// The tool's CSV writer, cell by cell: the input is texts separated by 0x1f, written as one
// record. Read back by a strict RFC 4180 reader of its own (and by the tool's reader, which must
// agree), every cell gives its text, or the text behind one leading apostrophe where a
// spreadsheet would have run the text as a formula; no cell read back starts like a formula
// unless it is a plain number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Csv.h"

namespace {

bool startsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? as a state machine, apart from the writer's
// own reading (a regex would make the fuzzer chase the regex engine's branches).
bool number(std::string_view text) {
  enum State { start, sign, whole, point, bare, fraction, e, eSign, exponent, no };
  State s = start;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool plusMinus = c == '+' || c == '-';
    switch (s) {
      case start:
        s = plusMinus ? sign : digit ? whole : c == '.' ? bare : no;
        break;
      case sign:
        s = digit ? whole : c == '.' ? bare : no;
        break;
      case whole:
        s = digit ? whole : c == '.' ? point : (c == 'e' || c == 'E') ? e : no;
        break;
      case point:
      case fraction:
        s = digit ? fraction : (c == 'e' || c == 'E') ? e : no;
        break;
      case bare:
        s = digit ? fraction : no;
        break;
      case e:
        s = plusMinus ? eSign : digit ? exponent : no;
        break;
      case eSign:
      case exponent:
        s = digit ? exponent : no;
        break;
      case no:
        return false;
    }
  }
  return s == whole || s == point || s == fraction || s == exponent;
}

// Fields of one record: quoted ones with "" for a quote, unquoted ones without any quote.
std::optional<std::vector<std::string>> readRecord(std::string_view record) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  for (;;) {
    std::string field;
    if (i < record.size() && record[i] == '"') {
      for (++i;; ++i) {
        if (i >= record.size()) return std::nullopt;
        if (record[i] == '"') {
          if (i + 1 >= record.size() || record[i + 1] != '"') break;
          ++i;
        }
        field += record[i];
      }
      ++i;
    } else {
      for (; i < record.size() && record[i] != ','; ++i) {
        if (record[i] == '"') return std::nullopt;
        field += record[i];
      }
    }
    fields.push_back(std::move(field));
    if (i >= record.size()) return fields;
    if (record[i] != ',') return std::nullopt;
    ++i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\x1f', start);
    texts.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string record;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) record += ',';
    cli::appendCsvField(texts[k], record);
  }

  const auto read = readRecord(record);
  if (!read || read->size() != texts.size()) std::abort();
  std::string error;
  const auto split = cli::splitCsv(record, error);
  if (!split || *split != *read) std::abort();
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string& text = texts[k];
    const std::string& cell = (*read)[k];
    const bool guarded = startsLikeAFormula(text) && !number(text);
    if (cell != (guarded ? "'" + text : text)) std::abort();
    if (startsLikeAFormula(cell) && !number(cell)) std::abort();
  }
  return 0;
}
