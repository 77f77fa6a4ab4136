// SPDX-License-Identifier: MIT
// `annotate` and `lot` through the JSON surface: a file's text in, its rows and mapping out.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/Annotation.h"
#include "app/JsonSurface.h"

namespace app {
namespace {

// Being `[[noreturn]]`, it can end a function that returns a value, as in `circuitOf`. The
// operation's name leads the message, as in "lot: options.rule must be …".
[[noreturn]] void bad(std::string_view op, const std::string& why) {
  throw CallError(ErrorKind::arguments, fmt::format("{}: {}", op, why));
}

// A misspelt member is refused instead of being silently ignored. Callers run this first, as the
// lookups that follow rely on having an object.
void onlyMembers(std::string_view op, const Json& object, std::string_view what,
                 std::initializer_list<std::string_view> known) {
  if (!object.is_object()) bad(op, fmt::format("{} must be an object", what));
  for (auto m = object.begin(); m != object.end(); ++m) {
    if (std::find(known.begin(), known.end(), m.key()) == known.end())
      bad(op, fmt::format("{} has an unknown member '{}'", what, m.key()));
  }
}

// A missing member and a null one both give `nullptr`. The result points into `object`, which must
// outlive it.
const std::string* textMember(std::string_view op, const Json& object, std::string_view what,
                              std::string_view name) {
  // `contains` has to come first: `operator[]` on a const object must not be given a missing key.
  if (!object.contains(name) || object[name].is_null()) return nullptr;
  const Json& v = object[name];
  if (!v.is_string()) bad(op, fmt::format("{}.{} must be a text", what, name));
  return &v.get_ref<const std::string&>();
}

// The file: its name (which chooses the reader), its text and, for a later piece, the lines
// before its data and the line number its text starts at.
struct FileText {
  std::string name;
  std::string text;
  // How many lines at the start of `text` came from the prefix; 0 when there was none.
  std::uint64_t prefixLines = 0;
  std::uint64_t firstLine = 1;

  // The line of the file that line `read` of prefix + text is.
  std::uint64_t lineOf(std::uint64_t read) const {
    return read <= prefixLines ? read : read - prefixLines - 1 + firstLine;
  }
};

FileText readFile(std::string_view op, const Json& file) {
  onlyMembers(op, file, "the file", {"name", "text", "prefix", "first_line"});
  const std::string* name = textMember(op, file, "file", "name");
  const std::string* text = textMember(op, file, "file", "text");
  if (name == nullptr || text == nullptr) bad(op, "the file needs a name and a text");
  const std::string* prefix = textMember(op, file, "file", "prefix");
  FileText out;
  out.name = *name;
  if (prefix != nullptr && !prefix->empty()) {
    out.text = *prefix;
    // Without the newline the first data line would be glued to the prefix's last line, and the
    // count below would be one short.
    if (out.text.back() != '\n') out.text += '\n';
    out.prefixLines =
        static_cast<std::uint64_t>(std::count(out.text.begin(), out.text.end(), '\n'));
  }
  // The limit covers prefix and text together and is checked before the text is appended, so an
  // oversized text is not copied.
  if (out.text.size() + text->size() > kMaxAnnotateText) {
    bad(op, fmt::format("the text is {} bytes, more than {} KiB: send it in pieces of whole lines "
                        "(prefix, first_line)",
                        out.text.size() + text->size(), kMaxAnnotateText / 1024));
  }
  out.text += *text;
  out.firstLine = out.prefixLines + 1;
  if (file.contains("first_line") && !file["first_line"].is_null()) {
    const Json& first = file["first_line"];
    // Anything but a number becomes 0 and fails the range test. The test is a negated "all hold",
    // so NaN fails as well, and up to 1e15 a double holds whole numbers exactly, so the cast loses
    // nothing.
    const double n = first.is_number() ? first.get<double>() : 0;
    if (!(n >= 1 && n <= 1e15 && n == std::floor(n)))
      bad(op, "file.first_line must be a whole number, 1 or more");
    // Otherwise data lines would share numbers with the prefix: with 2 prefix lines the smallest
    // value accepted is 3.
    if (static_cast<std::uint64_t>(n) <= out.prefixLines)
      bad(op, "file.first_line must come after the prefix's lines");
    out.firstLine = static_cast<std::uint64_t>(n);
  }
  return out;
}

readers::CsvOptions csvOptions(std::string_view op, const Json& options) {
  readers::CsvOptions out;
  if (options.contains("map") && !options["map"].is_null()) {
    const Json& map = options["map"];
    if (!map.is_object()) bad(op, "options.map must be an object {column: meaning}");
    for (auto m = map.begin(); m != map.end(); ++m) {
      if (!m.value().is_string()) bad(op, fmt::format("options.map['{}'] must be a text", m.key()));
      out.columns.emplace_back(m.key(), m.value().get<std::string>());
    }
  }
  if (const std::string* s = textMember(op, options, "options", "separator")) {
    // The size is in bytes, so a character that takes several bytes in UTF-8 is refused, as is an
    // empty text.
    if (s->size() != 1) bad(op, "options.separator must be one character");
    out.separator = (*s)[0];
  }
  return out;
}

Circuit circuitOf(std::string_view op, const Json& options) {
  const std::string* c = textMember(op, options, "options", "circuit");
  // Missing, null and "auto" all mean the same.
  if (c == nullptr || *c == "auto") return Circuit::automatic;
  if (*c == "series") return Circuit::series;
  if (*c == "parallel") return Circuit::parallel;
  bad(op, "options.circuit must be auto, series or parallel");
}

void mappingJson(const readers::CsvMapping* m, std::string& out) {
  // A reader without a column mapping is shown as null, not as an empty object.
  if (m == nullptr) {
    out += "null";
    return;
  }
  JsonMembers mapping(out);
  mapping.text("separator", std::string_view(&m->separator, 1))
      .value("decimal_comma", m->decimalComma)
      .integer("header_line", m->headerLine);
  // The array is written by hand into the string that `member` returns, so `mapping` must get no
  // other member until the closing bracket.
  std::string& columns = mapping.member("columns");
  columns += '[';
  for (const readers::ColumnMapping& c : m->columns) {
    // The first column is recognised by its address, so the list needs no index or flag.
    if (&c != &m->columns.front()) columns += ',';
    JsonMembers column(columns);
    column.text("header", c.header)
        .text("meaning", c.meaning)
        .text("unit", c.unit)
        .value("by_hand", c.byHand)
        .close();
  }
  columns += ']';
  mapping.close();
}

void errorJson(const FileText& file, const readers::ReadError& e, std::string& out) {
  const std::uint64_t line = e.line() == 0 ? 0 : file.lineOf(e.line());
  JsonMembers error(out);
  error.integer("line", line)
      .text("message", fmt::format("{}:{}: {}", e.file(), line, e.cause()))
      .text("cause", e.cause())
      .close();
}

// The header's columns where the file does not read whole, to set them by hand; null when there
// is none to show.
template <typename Header>
void headerJson(const FileText& file, Header&& header, std::string& out) {
  // Reads the text again from its start on a new stream, since the failed attempt has used up the
  // first. A second `ReadError` is dropped because the caller reports the original one. `header`
  // returns before anything is written, so "null" never follows a partial mapping.
  try {
    std::istringstream in(file.text);
    const std::optional<readers::CsvMapping> m = header(in);
    mappingJson(m ? &*m : nullptr, out);
  } catch (const readers::ReadError&) {
    out += "null";
  }
}

// {"mapping":…,"description":…,"data_line":…,<rows>,"error":…}. `rows` writes data_line once
// it has read the first row (or found none), then its own members; finish() and none() end them
// where the rows stop at an error or none are read.
template <typename Open, typename Header, typename Rows>
std::string answerOf(const FileText& file, Open&& open, Header&& header, Rows&& rows) {
  // Declared before the reader, which reads from it, so it is destroyed after it.
  std::istringstream in(file.text);
  std::string out;
  JsonMembers answer(out);
  try {
    // If opening throws, no member has been written yet, and the outer handler can write the whole
    // answer from "mapping" on.
    auto reader = open(in);
    mappingJson(reader.mapping, answer.member("mapping"));
    answer.text("description", reader.description);
    // Errors after opening are handled here, so the rows already read stay in the answer with the
    // error beside them.
    try {
      rows(reader, answer);
      rows.finish(answer);
      answer.null("error");
    } catch (const readers::ReadError& e) {
      // `rows.open` is still false only if reading the first row threw, before "data_line" was
      // written; this supplies it once.
      if (!rows.open) answer.null("data_line");
      rows.finish(answer);
      errorJson(file, e, answer.member("error"));
    }
  } catch (const readers::ReadError& e) {
    // Nothing read: no header, or a file that is not text.
    headerJson(file, header, answer.member("mapping"));
    answer.text("description", "").null("data_line");
    rows.none(answer);
    errorJson(file, e, answer.member("error"));
  }
  answer.close();
  return out;
}

// data_line: the line (of prefix and text) the first row is on, or null when there is none.
void dataLineJson(bool any, std::uint64_t line, JsonMembers& answer) {
  if (any) {
    answer.integer("data_line", line);
  } else {
    answer.null("data_line");
  }
}

// What `answerOf` needs from either kind of reader; each operation sets one of the two pointers.
// Both readers live on the heap, so they keep their address when this is moved.
struct Opened {
  std::unique_ptr<readers::SweepReader> sweep;
  std::unique_ptr<readers::LotReader> lot;
  const readers::CsvMapping* mapping = nullptr;
  std::string description;
};

std::string annotateSweep(const Analysis& analysis, const Json& args) {
  constexpr std::string_view op = "annotate";
  SweepRequest request;
  request.settings = readPointSettings(args[0], op);
  const FileText file = readFile(op, args[1]);
  // A null third argument counts as no options.
  const Json options = args.size() > 2 && !args[2].is_null() ? args[2] : Json::object();
  onlyMembers(op, options, "options", {"map", "separator", "part", "circuit"});
  const readers::CsvOptions csv = csvOptions(op, options);
  if (const std::string* part = textMember(op, options, "options", "part")) {
    if (*part == "capacitor") {
      request.part = PartKind::capacitor;
    } else if (*part == "inductor") {
      request.part = PartKind::inductor;
    } else if (*part == "resistor") {
      request.part = PartKind::resistor;
    } else if (*part != "none") {
      bad(op, "options.part must be none, capacitor, inductor or resistor");
    }
  }
  request.circuit = circuitOf(op, options);
  const SweepAnnotator annotator(analysis, request);
  // Keeps the state of the "points" array across the calls from `answerOf`: `start` opens it once,
  // the call operator fills it and `finish` closes it.
  struct Rows {
    const SweepAnnotator& annotator;
    const FileText& file;
    bool open = false;
    std::string* points = nullptr;
    void start(JsonMembers& answer) {
      std::vector<std::string> names;
      for (const DerivedQuantity& d : annotator.derived()) names.emplace_back(d.name);
      answer.texts("quantities", names);
      // Points at the output string itself, not its characters, so it stays good as the text
      // grows. `answer` must get no other member until `finish` writes the bracket.
      points = &answer.member("points");
      *points += '[';
      open = true;
    }
    void operator()(Opened& reader, JsonMembers& answer) {
      readers::SweepPoint p;
      AnnotatedPoint a;
      bool more = reader.sweep->next(p);
      // Must come before `p.line` is translated: this number counts within prefix and text. With 2
      // prefix lines and a first line of 101 it is 3, while the row itself says 101.
      dataLineJson(more, p.line, answer);
      start(answer);
      for (bool first = true; more; first = false, more = reader.sweep->next(p)) {
        p.line = file.lineOf(p.line);
        annotator.annotate(p, a);
        // The comma waits until the next row has been read and annotated, so an error in between
        // leaves no trailing comma.
        if (!first) *points += ',';
        writeSweepJson(a, annotator.derived(), *points);
      }
    }
    void finish(JsonMembers& answer) {
      // Opens the array if no row got that far, so it comes out empty instead of unopened.
      if (!open) start(answer);
      *points += ']';
    }
    void none(JsonMembers& answer) { finish(answer); }
  } rows{annotator, file};
  return answerOf(
      file,
      [&](std::istream& in) {
        Opened o;
        o.sweep = readers::openSweep(in, file.name, csv);
        o.mapping = readers::csvMappingOf(*o.sweep);
        o.description = o.sweep->describe();
        return o;
      },
      [&](std::istream& in) -> std::optional<readers::CsvMapping> {
        // A file with a Touchstone name has no CSV header to map, so the mapping is null.
        if (readers::touchstoneNamed(file.name)) return std::nullopt;
        return readers::csvHeader(in, file.name, csv);
      },
      rows);
}

std::string judgeLot(const Analysis& analysis, const Json& args) {
  constexpr std::string_view op = "lot";
  LotRequest request;
  request.settings = readPointSettings(args[0], op);
  const FileText file = readFile(op, args[1]);
  const Json options = args.size() > 2 && !args[2].is_null() ? args[2] : Json::object();
  onlyMembers(op, options, "options", {"map", "separator", "circuit", "rule", "ratio"});
  const readers::CsvOptions csv = csvOptions(op, options);
  request.circuit = circuitOf(op, options);
  if (const std::string* rule = textMember(op, options, "options", "rule")) {
    // An unknown name gives an empty rule and is refused; with no rule at all, parts get a verdict
    // but no decision.
    request.rule = calcmod::decisionRuleNamed(*rule);
    if (!request.rule) bad(op, "options.rule must be simple, guard_banded or non_binary");
  }
  if (options.contains("ratio") && !options["ratio"].is_null()) {
    const Json& r = options["ratio"];
    // The type is tested first because `get<double>` throws on a text. Negating "> 0" also catches
    // NaN.
    if (!r.is_number() || !(r.get<double>() > 0) || !std::isfinite(r.get<double>()))
      bad(op, "options.ratio must be a positive number");
    request.ratio = r.get<double>();
  }
  const LotJudge judge(analysis, request);
  struct Rows {
    const LotJudge& judge;
    const LotRequest& request;
    const FileText& file;
    // Grows as parts are judged, so after a read error it covers just the parts before it.
    LotCounts counts;
    bool open = false;
    std::string* parts = nullptr;
    void start(JsonMembers& answer) {
      parts = &answer.member("parts");
      *parts += '[';
      open = true;
    }
    void operator()(Opened& reader, JsonMembers& answer) {
      readers::LotPart p;
      JudgedPart j;
      bool more = reader.lot->next(p);
      dataLineJson(more, p.line, answer);
      start(answer);
      for (bool first = true; more; first = false, more = reader.lot->next(p)) {
        // Translated before judging, because `judge` copies the whole part, line included, into
        // its result.
        p.line = file.lineOf(p.line);
        judge.judge(p, j);
        counts.add(j);
        if (!first) *parts += ',';
        writeLotJson(j, judge.decides(), *parts);
      }
    }
    void finish(JsonMembers& answer) {
      if (!open) start(answer);
      *parts += ']';
      // Written after the array is closed, as both go into the same string; it is there even when
      // no part was read.
      writeLotCountsJson(counts, request.rule, answer.member("counts"));
    }
    void none(JsonMembers& answer) { finish(answer); }
  } rows{judge, request, file, {}};
  return answerOf(
      file,
      [&](std::istream& in) {
        Opened o;
        o.lot = std::make_unique<readers::LotReader>(in, file.name, csv);
        // The mapping belongs to the reader, so this pointer is good only while `o.lot` is.
        o.mapping = &o.lot->mapping();
        o.description = readers::describe(o.lot->mapping());
        return o;
      },
      [&](std::istream& in) -> std::optional<readers::CsvMapping> {
        readers::CsvMapping m = readers::csvHeader(in, file.name, csv);
        // Keeps the header texts and the by-hand flags but blanks the meaning and unit that
        // `csvHeader` filled in; a sweep's header keeps them.
        for (readers::ColumnMapping& c : m.columns) c.meaning.clear(), c.unit.clear();
        return m;
      },
      rows);
}

}  // namespace

std::string callAnnotate(const Analysis& analysis, std::string_view op, const Json& args) {
  // Comes before the size test and the indexing, which need an array.
  requireArray(op, args);
  if (args.size() < 2 || args.size() > 3) {
    bad(op, fmt::format("takes 2 or 3 arguments (settings, file, options), {} given", args.size()));
  }
  try {
    // Any operation other than "lot" runs as annotate. Errors in the file's content are reported
    // inside the answer, while wrong arguments leave as a `CallError`.
    return op == "lot" ? judgeLot(analysis, args) : annotateSweep(analysis, args);
  } catch (const ComponentInputError& e) {
    // Input errors from analysing a single part have already become reasons in its row; one that
    // gets this far is reported as an argument error for the whole call.
    bad(op, e.what());
  }
}

}  // namespace app
