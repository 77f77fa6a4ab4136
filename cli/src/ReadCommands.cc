// SPDX-License-Identifier: MIT
// `annotate` and `lot`: measured files read point by point (the readers' library) and each
// point answered with the instrument's figures, its verdict and, asked, a part's intervals.
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Csv.h"
#include "Present.h"
#include "app/Budget.h"
#include "app/Component.h"
#include "app/JsonWriter.h"
#include "app/ResultFields.h"
#include "readers/Readers.h"

namespace cli {
namespace {

using app::Json;

// Turns a measured file into one output row per point or part, as CSV or JSON lines. Each
// add…Command registers its options in a shared struct, and its callback stores an action that
// does the work after parsing. The action opens the input, builds a reader, pulls one record at a
// time, has app::Analysis judge it, and appends the row to an Output buffer. A part the analysis
// rejects still gets its row, with the reason in it; a ReadError ends the command through
// failed(), which sends the finished rows out before the message.
enum class Format { csv, jsonl };

// Rows gather here and go out whole, so that an error ends the output between rows.
class Output {
 public:
  // 1 << 16 is 65536 bytes. This is a threshold and not a ceiling: the size is tested after a
  // complete row, so the text can exceed it by up to one row.
  static constexpr std::size_t kFlushAt = 1 << 16;
  std::string text;
  void rowDone() {
    if (text.size() >= kFlushAt) flush();
  }
  // Empties stdio's own buffer as well, so that rows written here have left the process before
  // anything is then printed to standard error.
  void flush() {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    text.clear();
  }
};

// Shows the points done on a terminal, every 64 Ki points.
class Progress {
 public:
  // Standard error is tested because the count is printed there; a redirected log receives no
  // carriage returns.
  Progress() : shown_(::isatty(STDERR_FILENO) == 1) {}
  void step(std::uint64_t done) const {
    // The low 16 bits are zero at 65536, 131072 and so on. The caller passes the count after
    // incrementing it, so a file of 1000 points shows nothing.
    if (shown_ && (done & 0xffff) == 0)
      std::fprintf(stderr, "\r%llu points", static_cast<unsigned long long>(done));
  }
  // Returns to the line's start and clears to its end, which removes the count that step() left
  // without a newline.
  void end() const {
    if (shown_) std::fprintf(stderr, "\r\033[K");
  }

 private:
  bool shown_;
};

// For a file, `in` points at this object's own `file`, so an Input must stay where it is once
// opened. The commands declare it before the reader, which is therefore destroyed first.
struct Input {
  std::ifstream file;
  std::istream* in = nullptr;
  std::string name;
};

// Points `input` at the file or at standard input. The result is the error text, so an empty
// optional means success.
std::optional<std::string> open(const std::string& path, Input& input) {
  if (path == "-") {
    input.in = &std::cin;
    input.name = "standard input";
    return std::nullopt;
  }
  // Binary mode hands the reader the bytes as stored, with no line-end translation by the
  // platform.
  input.file.open(path, std::ios::binary);
  if (!input.file) return fmt::format("cannot open {}", path);
  input.in = &input.file;
  input.name = path;
  return std::nullopt;
}

// Splits each --map value at its first equals sign, so later ones stay in the meaning: "2=Cs [nF]"
// becomes "2" and "Cs [nF]", and "a=b=c" becomes "a" and "b=c".
readers::CsvOptions csvOptions(const std::vector<std::string>& maps) {
  readers::CsvOptions options;
  for (const std::string& m : maps) {
    const std::size_t eq = m.find('=');
    if (eq == std::string::npos) throw CLI::ValidationError("--map", "takes COLUMN=MEANING");
    options.columns.emplace_back(m.substr(0, eq), m.substr(eq + 1));
  }
  return options;
}

// What every command that reads a file takes.
struct FileOptions {
  std::string file;
  std::string format = "csv";
  std::vector<std::string> maps;
  bool showMapping = false;
};

// CLI11 keeps references to the fields of `o` and fills them while parsing, so `o` has to live
// until then; both commands hold it in a shared_ptr that their callback captures.
void addCommon(CLI::App* sub, FileOptions& o) {
  sub->add_option("FILE", o.file, "The file to read, - for standard input")->required();
  // The check admits two spellings, which lets the commands test for one of them and take the
  // other as given.
  sub->add_option("--format", o.format, "Output form")
      ->check(CLI::IsMember({"csv", "jsonl"}))
      ->capture_default_str();
  sub->add_option("--map", o.maps,
                  "A column set by hand: its number or header, =, what it holds as a header "
                  "would say it (2=\"Cs [nF]\", Status=-)");
  sub->add_flag("--show-mapping", o.showMapping,
                "Print how the file's columns are read to standard error first");
}

// Joins the reasons with single spaces. Comparing addresses finds the first element even when two
// reasons have equal text; an empty list adds nothing.
void reasonsText(const std::vector<std::string>& reasons, std::string& out) {
  for (const std::string& r : reasons) {
    if (&r != &reasons.front()) out += ' ';
    out += r;
  }
}

// Goes through a Json value so that quoting and escaping are left to the writer.
void jsonString(std::string_view text, std::string& out) { app::writeJson(Json(text), out); }

// {"lower":…,"upper":…}
void jsonBounds(double lower, double upper, std::string& out) {
  out += "{\"lower\":";
  app::writeJsonNumber(lower, out);
  out += ",\"upper\":";
  app::writeJsonNumber(upper, out);
  out += '}';
}

// A JSON row's reasons and its end.
void endJsonRow(const std::vector<std::string>& reasons, std::string& out) {
  // Starts with a comma, so the row must already hold a member. With no reasons the row ends in
  // "reasons":[], and the newline keeps one object to a line.
  out += ",\"reasons\":[";
  for (const std::string& reason : reasons) {
    if (&reason != &reasons.front()) out += ',';
    jsonString(reason, out);
  }
  out += "]}\n";
}

// --- annotate ----------------------------------------------------------------------------------

enum class Kind { none, capacitor, inductor, resistor };

// Names a quantity and where to find it in ComponentQuantities. One of the two member pointers is
// set and the other is null: `optional` for an interval that may be absent, `plain` for one that
// is a direct member.
struct Derived {
  const char* name;
  std::optional<app::QuantityInterval> app::ComponentQuantities::*optional;
  app::QuantityInterval app::ComponentQuantities::*plain;
};

// The order here is the order of the CSV columns and of the JSON members. Kind::none gives an
// empty list, which leaves both out.
std::vector<Derived> derivedOf(Kind kind) {
  using Q = app::ComponentQuantities;
  switch (kind) {
    case Kind::capacitor:
      return {{"Cs", &Q::Cs, nullptr},
              {"Cp", &Q::Cp, nullptr},
              {"D", nullptr, &Q::D},
              {"Rs", nullptr, &Q::Rs}};
    case Kind::inductor:
      return {{"Ls", &Q::Ls, nullptr},
              {"Lp", &Q::Lp, nullptr},
              {"Q", nullptr, &Q::Q},
              {"Rs", nullptr, &Q::Rs}};
    case Kind::resistor:
      return {{"Rs", nullptr, &Q::Rs}, {"Xs", nullptr, &Q::Xs}};
    case Kind::none:
      break;
  }
  return {};
}

// Gives null when an optional interval is absent. The pointer otherwise leads into `q`, so it
// lasts no longer than `q` does.
const app::QuantityInterval* intervalOf(const app::ComponentQuantities& q, const Derived& d) {
  if (d.plain != nullptr) return &(q.*d.plain);
  const auto& o = q.*d.optional;
  return o ? &*o : nullptr;
}

// Formats sweep points one at a time. The analysis is held by reference and must outlive this
// object; the settings are a copy, because answer() overwrites the impedance and frequency in it.
struct Annotator {
  const app::Analysis& analysis;
  app::Settings settings;
  Format format;
  Kind kind;
  app::Circuit circuit;
  std::vector<Derived> derived;

  // The columns must follow the order in which answer() writes them. A derived quantity takes two,
  // as in Cs_lower,Cs_upper; JSON rows carry their own names and need no header.
  void header(std::string& out) const {
    if (format != Format::csv) return;
    out += "line,frequency,impedance,theta,verdict";
    for (const app::FieldInfo& f : app::kResultFields) out.append(",").append(f.name);
    for (const Derived& d : derived) out += fmt::format(",{0}_lower,{0}_upper", d.name);
    out += ",reasons\n";
  }

  // Appends one complete row for `p`. What goes wrong with the part becomes a reason in the row,
  // so the sweep continues and the instrument's figures are still given.
  void answer(const readers::SweepPoint& p, std::string& out) {
    app::Settings& s = settings;  // two numbers change from point to point
    s.imp = p.impedance;
    s.freq = p.frequency;
    std::optional<app::ComponentAnalysis> component;
    std::vector<std::string> extra;
    if (kind != Kind::none) {
      // Without a phase the part is not analysed, but the point still gets the plain assessment
      // below.
      if (!p.theta) {
        extra.emplace_back("The file gives no phase: the part's quantities need it.");
      } else {
        app::ComponentPart part;
        part.value = p.impedance;
        part.unit = "\u03a9";
        part.phase = *p.theta;
        part.circuit = circuit;
        // When this throws, `component` stays empty, and the row falls back to the assessment by
        // impedance and frequency alone.
        try {
          component = analysis.component(s, part, std::nullopt);
        } catch (const app::ComponentInputError& e) {
          extra.emplace_back(fmt::format("The part: {}.", e.what()));
        }
      }
    }
    // A component analysis carries its own assessment, so the plain one is computed just when
    // there is none.
    const app::Assessment a = component ? component->assessment : analysis.assessment(s);
    const app::CalculationResult& r = a.result;
    const app::ComponentQuantities* q =
        component && component->quantities ? &*component->quantities : nullptr;
    // The assessment's reasons come first, then those about the part.
    std::vector<std::string> reasons = a.reasons;
    reasons.insert(reasons.end(), extra.begin(), extra.end());
    if (format == Format::csv) {
      out += std::to_string(p.line);
      out += ',';
      app::writeJsonNumber(p.frequency, out);
      out += ',';
      app::writeJsonNumber(p.impedance, out);
      out += ',';
      // A missing phase leaves the field empty while its comma is still written, so the columns
      // after it keep their places. The result and interval fields below follow the same rule.
      if (p.theta) app::writeJsonNumber(*p.theta, out);
      out += ',';
      out += app::toString(a.verdict);
      for (const app::FieldInfo& f : app::kResultFields) {
        out += ',';
        if (r.defined) app::writeRoundedJsonNumber(r.*f.member, f.decimals, out);
      }
      for (const Derived& d : derived) {
        const app::QuantityInterval* i = q ? intervalOf(*q, d) : nullptr;
        out += ',';
        // CSV leaves both bounds empty for an absent interval and for an unresolved one alike; the
        // JSON form tells the two apart.
        if (i && i->resolved) app::writeJsonNumber(i->lower, out);
        out += ',';
        if (i && i->resolved) app::writeJsonNumber(i->upper, out);
      }
      out += ',';
      std::string text;
      reasonsText(reasons, text);
      // Reasons are free text that can hold commas, so they go through the CSV field writer.
      appendCsvField(text, out);
      out += '\n';
      return;
    }
    out += "{\"line\":";
    out += std::to_string(p.line);
    out += ",\"frequency\":";
    app::writeJsonNumber(p.frequency, out);
    out += ",\"impedance\":";
    app::writeJsonNumber(p.impedance, out);
    out += ",\"theta\":";
    if (p.theta) {
      app::writeJsonNumber(*p.theta, out);
    } else {
      out += "null";
    }
    out += ",\"verdict\":";
    jsonString(app::toString(a.verdict), out);
    out += ",\"result\":";
    if (r.defined) {
      out += '{';
      for (const app::FieldInfo& f : app::kResultFields) {
        if (&f != &app::kResultFields[0]) out += ',';
        jsonString(f.name, out);
        out += ':';
        app::writeRoundedJsonNumber(r.*f.member, f.decimals, out);
      }
      out += '}';
    } else {
      out += "null";
    }
    // The member is missing altogether when no part was asked for. With a part, each quantity is
    // listed, as null where there is no interval.
    if (!derived.empty()) {
      out += ",\"quantities\":{";
      for (const Derived& d : derived) {
        if (&d != &derived.front()) out += ',';
        jsonString(d.name, out);
        out += ':';
        const app::QuantityInterval* i = q ? intervalOf(*q, d) : nullptr;
        if (i == nullptr) {
          out += "null";
        } else if (i->resolved) {
          jsonBounds(i->lower, i->upper, out);
        } else {
          // An unresolved interval has no pair of bounds to print, but may be limited from one
          // side, as in {"resolved":false,"at_most":0.002}.
          out += "{\"resolved\":false";
          if (i->at_most) out += ",\"at_most\":", app::writeJsonNumber(*i->at_most, out);
          if (i->at_least) out += ",\"at_least\":", app::writeJsonNumber(*i->at_least, out);
          out += '}';
        }
      }
      out += '}';
    }
    endJsonRow(reasons, out);
  }
};

// A name outside the three gives Kind::none; --part admits just these and "none".
Kind kindNamed(const std::string& name) {
  return name == "capacitor"  ? Kind::capacitor
         : name == "inductor" ? Kind::inductor
         : name == "resistor" ? Kind::resistor
                              : Kind::none;
}

// "auto" has no branch of its own and reaches Circuit::automatic as the fallback.
app::Circuit circuitNamed(const std::string& name) {
  return name == "series"     ? app::Circuit::series
         : name == "parallel" ? app::Circuit::parallel
                              : app::Circuit::automatic;
}

// Flushes first, so the rows finished before the error are kept and precede the message. The
// returned code is what the action hands back.
int failed(std::string_view command, Output& out, const std::string& message) {
  out.flush();
  printFailure(command, message);
  return kFailure;
}

// --- lot ---------------------------------------------------------------------------------------

constexpr std::string_view kPartUnits[] = {"F", "H", "\u03a9"};

// Each part read raises one of the four verdict counters, so their sum is the number of parts. The
// decisions are counted apart, and a part without one adds nothing there.
struct Counts {
  std::uint64_t pass = 0, fail = 0, undetermined = 0, refused = 0;
  std::array<std::uint64_t, 4> decisions{};  // by calcmod::Decision
};

// The order of printing. The summary's separators rely on it: the JSON writes no comma before
// `pass`, and the text ends its line after `fail`.
constexpr calcmod::Decision kDecisions[] = {
    calcmod::Decision::pass, calcmod::Decision::conditional_pass,
    calcmod::Decision::conditional_fail, calcmod::Decision::fail};

// The budget's decision on a part's reading against nominal ± tolerance, by `rule`: the
// instrument's data-sheet limit alone, without Monte Carlo. Nothing when the budget refuses.
std::optional<calcmod::Decision> decide(const app::Analysis& analysis,
                                        const app::Settings& settings, app::ComponentPart part,
                                        const readers::LotPart& p, calcmod::DecisionRule rule,
                                        double r, std::vector<std::string>& reasons) {
  app::BudgetRequest request;
  request.settings = settings;
  // `part` arrives holding the nominal value; this copy takes the reading instead, since the
  // budget is drawn up for what was measured.
  part.value = p.reading;
  request.part = part;
  request.monte_carlo = false;
  app::BudgetDecisionInput decision;
  // The tolerance is in percent: nominal 100 with tolerance 5 gives half = 5 and limits 95 to 105.
  // The absolute value keeps the lower limit below the upper for a negative nominal.
  const double half = std::abs(p.nominal) * p.tolerance / 100;
  decision.limits = {p.nominal - half, p.nominal + half};
  decision.rule = rule;
  decision.r = r;
  request.decision = decision;
  try {
    const app::Budget b = analysis.budget(request);
    if (!b.decision) return std::nullopt;
    // The budget lists outcomes by rule, and the one for the rule asked is picked out; if it is
    // not among them, the part has no decision.
    for (const app::RuleOutcome& o : b.decision->outcomes) {
      if (o.rule == rule) return o.decision;
    }
  } catch (const std::invalid_argument& e) {
    // The refusal joins the part's reasons, so the row shows why its decision is empty.
    reasons.emplace_back(fmt::format("No decision: {}.", e.what()));
  }
  return std::nullopt;
}

}  // namespace

void addAnnotateCommand(CLI::App& app, Action& action) {
  struct Options : FileOptions {
    Settings settings;
    std::string part = "none";
    std::string circuit = "auto";
  };
  // Shared by the callback and the action it stores, so the options outlive this function and are
  // still there when the action runs.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "annotate",
      "Each point of a measured sweep (CSV or Touchstone one-port) with the instrument's "
      "figures and verdict at the settings");
  addSettings(sub, o->settings, false);
  // The file supplies impedance and frequency at each point, so those shared options are
  // withdrawn. get_option throws for an unknown name, so these must match what addSettings
  // registers.
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--frequency"));
  sub->remove_option(sub->get_option("--mode"));
  addCommon(sub, *o);
  sub->add_option("--part", o->part, "Add the intervals of a part's quantities")
      ->check(CLI::IsMember({"none", "capacitor", "inductor", "resistor"}))
      ->capture_default_str();
  sub->add_option("--circuit", o->circuit, "Equivalent circuit of the part's intervals")
      ->check(CLI::IsMember({"auto", "series", "parallel"}))
      ->capture_default_str();
  sub->footer(footer("lcr-accuracy-cli annotate sweep.csv --model PELKAR --part inductor"));
  sub->callback([o, &action] {
    action = [o] {
      // Declared outside the try block so that the handler can still flush the rows gathered
      // before the error.
      Output out;
      try {
        Input input;
        if (auto error = open(o->file, input)) return failed("annotate", out, *error);
        const app::Analysis analysis;
        const Kind kind = kindNamed(o->part);
        Annotator annotator{analysis,
                            o->settings,
                            o->format == "csv" ? Format::csv : Format::jsonl,
                            kind,
                            circuitNamed(o->circuit),
                            derivedOf(kind)};
        // Opened before the header is added: if the file is refused here, no CSV header goes out.
        auto reader = readers::openSweep(*input.in, input.name, csvOptions(o->maps));
        if (o->showMapping) std::fputs(reader->describe().c_str(), stderr);
        annotator.header(out.text);
        readers::SweepPoint point;
        const Progress progress;
        std::uint64_t done = 0;
        // One point object is reused and rows leave in batches, so the output held in memory does
        // not grow with the length of the sweep.
        while (reader->next(point)) {
          annotator.answer(point, out.text);
          out.rowDone();
          progress.step(++done);
        }
        // Clears the count before the last rows go out, as both streams may share a terminal.
        progress.end();
        out.flush();
        return 0;
      } catch (const readers::ReadError& e) {
        return failed("annotate", out, e.what());
      }
    };
  });
}

void addLotCommand(CLI::App& app, Action& action) {
  struct Options : FileOptions {
    Settings settings;
    std::string circuit = "auto";
    std::string rule;
    double ratio = 1;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "lot",
      "Each part of a lot (a CSV of id, nominal, tolerance, reading and optionally D, theta or "
      "Q) judged against its tolerance: pass, fail or undetermined, with the counts");
  // Unlike `annotate`, this keeps --frequency: the one value in the settings applies to the whole
  // lot.
  addSettings(sub, o->settings, false);
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--mode"));
  addCommon(sub, *o);
  sub->add_option("--circuit", o->circuit, "Equivalent circuit the values mean")
      ->check(CLI::IsMember({"auto", "series", "parallel"}))
      ->capture_default_str();
  sub->add_option("--rule", o->rule,
                  "Add the budget's decision on each reading by this rule (without Monte Carlo)")
      ->check(CLI::IsMember({"simple", "guard_banded", "non_binary"}));
  sub->add_option("--guard-ratio", o->ratio, "Guard band w = r\u00b7U of the rule")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  sub->footer(footer("lcr-accuracy-cli lot reel.csv -f 100k --rule guard_banded"));
  sub->callback([o, &action] {
    action = [o] {
      Output out;
      Counts counts;
      const bool csv = o->format == "csv";
      try {
        Input input;
        if (auto error = open(o->file, input)) return failed("lot", out, *error);
        const app::Analysis analysis;
        readers::LotReader lot(*input.in, input.name, csvOptions(o->maps));
        if (o->showMapping) std::fputs(readers::describe(lot.mapping()).c_str(), stderr);
        // An empty option means no rule, and then decide() is not called and rows have no decision
        // column or member.
        const std::optional<calcmod::DecisionRule> rule =
            o->rule.empty() ? std::nullopt : calcmod::decisionRuleNamed(o->rule);
        if (csv) {
          out.text += "line,id,nominal,unit,tolerance,reading,verdict,accept_lower,accept_upper,";
          out.text += rule ? "decision,reasons\n" : "reasons\n";
        }
        readers::LotPart p;
        while (lot.next(p)) {
          app::ComponentPart part;
          part.value = p.nominal;
          // Indexed by the unit's numeric value, so kPartUnits must keep the order of that
          // enumeration.
          part.unit = kPartUnits[static_cast<std::size_t>(p.unit)];
          part.circuit = circuitNamed(o->circuit);
          part.phase = p.theta;
          part.d = p.d;
          part.q = p.q;
          // The component is analysed at its nominal value, with the reading passed alongside the
          // tolerance; decide() later works from the reading itself.
          const app::ComponentTolerance tolerance{p.tolerance, p.reading};
          std::optional<app::ComponentAnalysis> a;
          std::vector<std::string> reasons;
          try {
            a = analysis.component(o->settings, part, tolerance);
          } catch (const app::ComponentInputError& e) {
            reasons.emplace_back(fmt::format("The part: {}.", e.what()));
          }
          // Stays "refused" when the analysis throws and also when it returns no tolerance
          // verdict.
          std::string_view verdict = "refused";
          const app::ToleranceOutcome* t = a && a->tolerance ? &*a->tolerance : nullptr;
          if (t && t->verdict) {
            using V = app::ToleranceOutcome::Verdict;
            verdict = *t->verdict == V::pass   ? "pass"
                      : *t->verdict == V::fail ? "fail"
                                               : "undetermined";
          }
          if (a)
            reasons.insert(reasons.end(), a->assessment.reasons.begin(),
                           a->assessment.reasons.end());
          if (t && t->warning) reasons.push_back(*t->warning);
          std::optional<calcmod::Decision> decision;
          // A part whose analysis threw is not put to the budget. A missing decision leaves the
          // verdict and its counter untouched.
          if (rule && a) {
            decision = decide(analysis, o->settings, part, p, *rule, o->ratio, reasons);
            if (decision) ++counts.decisions[static_cast<std::size_t>(*decision)];
          }
          (verdict == "pass"      ? counts.pass
           : verdict == "fail"    ? counts.fail
           : verdict == "refused" ? counts.refused
                                  : counts.undetermined)++;
          std::string& s = out.text;
          if (csv) {
            s += std::to_string(p.line) + ',';
            appendCsvField(p.id, s);
            s += ',';
            app::writeJsonNumber(p.nominal, s);
            s += ',';
            s += part.unit;
            s += ',';
            app::writeJsonNumber(p.tolerance, s);
            s += ',';
            app::writeJsonNumber(p.reading, s);
            s += ',';
            s += verdict;
            s += ',';
            if (t && t->accept_lower) app::writeJsonNumber(*t->accept_lower, s);
            s += ',';
            if (t && t->accept_upper) app::writeJsonNumber(*t->accept_upper, s);
            s += ',';
            // The extra comma is written just when the header has the decision column; with a rule
            // but no decision the field is empty.
            if (rule) {
              if (decision) s += calcmod::toString(*decision);
              s += ',';
            }
            std::string text;
            reasonsText(reasons, text);
            appendCsvField(text, s);
            s += '\n';
          } else {
            s += "{\"line\":" + std::to_string(p.line) + ",\"id\":";
            jsonString(p.id, s);
            s += ",\"nominal\":";
            app::writeJsonNumber(p.nominal, s);
            s += ",\"unit\":";
            jsonString(part.unit, s);
            s += ",\"tolerance\":";
            app::writeJsonNumber(p.tolerance, s);
            s += ",\"reading\":";
            app::writeJsonNumber(p.reading, s);
            s += ",\"verdict\":";
            jsonString(verdict, s);
            s += ",\"acceptance\":";
            // The JSON object needs both limits and is null otherwise, whereas the CSV row fills
            // whichever limit exists.
            if (t && t->accept_lower && t->accept_upper) {
              jsonBounds(*t->accept_lower, *t->accept_upper, s);
            } else {
              s += "null";
            }
            if (rule) {
              s += ",\"decision\":";
              if (decision) {
                jsonString(calcmod::toString(*decision), s);
              } else {
                s += "null";
              }
            }
            endJsonRow(reasons, s);
          }
          out.rowDone();
        }
      } catch (const readers::ReadError& e) {
        return failed("lot", out, e.what());
      }
      // Reached only when the whole file was read; after a ReadError no counts are printed.
      const std::uint64_t total = counts.pass + counts.fail + counts.undetermined + counts.refused;
      // The CSV counts go to standard error, which keeps standard output a plain table. Flushing
      // first puts the rows ahead of them.
      if (csv) {
        out.flush();
        std::fprintf(stderr, "%llu parts: %llu pass, %llu fail, %llu undetermined, %llu refused\n",
                     static_cast<unsigned long long>(total),
                     static_cast<unsigned long long>(counts.pass),
                     static_cast<unsigned long long>(counts.fail),
                     static_cast<unsigned long long>(counts.undetermined),
                     static_cast<unsigned long long>(counts.refused));
        if (!o->rule.empty()) {
          std::string line = fmt::format("decisions by the {} rule:", o->rule);
          for (calcmod::Decision d : kDecisions) {
            line += fmt::format(" {} {}", counts.decisions[static_cast<std::size_t>(d)],
                                calcmod::toString(d));
            line += d == calcmod::Decision::fail ? "\n" : ",";
          }
          std::fputs(line.c_str(), stderr);
        }
      } else {
        // The JSON counts are a last line of their own on standard output. fmt reads a doubled
        // brace as one, so this opens {"counts":{"parts":… and leaves two objects open.
        out.text += fmt::format(
            "{{\"counts\":{{\"parts\":{},\"pass\":{},\"fail\":{},\"undetermined\":{},"
            "\"refused\":{}",
            total, counts.pass, counts.fail, counts.undetermined, counts.refused);
        if (!o->rule.empty()) {
          out.text += ",\"decisions\":{";
          for (calcmod::Decision d : kDecisions) {
            if (d != calcmod::Decision::pass) out.text += ',';
            jsonString(calcmod::toString(d), out.text);
            out.text += fmt::format(":{}", counts.decisions[static_cast<std::size_t>(d)]);
          }
          out.text += '}';
        }
        // Appended without fmt, so both braces are literal: the first closes the counts, the
        // second the row.
        out.text += "}}\n";
        out.flush();
      }
      // Failed, undetermined and refused parts do not change the exit status.
      return 0;
    };
  });
}

}  // namespace cli
