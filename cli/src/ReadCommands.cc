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
#include "app/Annotation.h"
#include "readers/Readers.h"

namespace cli {
namespace {

// Rows gather here and go out whole, so that an error ends the output between rows.
class Output {
 public:
  // 64 KiB. The limit is tested only after a whole row, so the buffer can grow past it by part of
  // a row.
  static constexpr std::size_t kFlushAt = 1 << 16;
  // The row writers append here directly; a row must be complete, its line end included, before
  // rowDone is called.
  std::string text;
  void rowDone() {
    if (text.size() >= kFlushAt) flush();
  }
  void flush() {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Pushes the rows out of stdio too, so that they precede a message written to standard error
    // afterwards.
    std::fflush(stdout);
    text.clear();
  }
};

// Shows the points done on a terminal, every 64 Ki points.
class Progress {
 public:
  // Decided once, from standard error and not standard output: progress still shows when the rows
  // are piped, and a redirected error log gets no carriage returns.
  Progress() : shown_(::isatty(STDERR_FILENO) == 1) {}
  void step(std::uint64_t done) const {
    // True at multiples of 65536. The caller counts a point before the call, so nothing shows for
    // a short file.
    if (shown_ && (done & 0xffff) == 0)
      std::fprintf(stderr, "\r%llu points", static_cast<unsigned long long>(done));
  }
  void end() const {
    // Goes back to the start of the line and erases it, so that the count does not stay on the
    // terminal.
    if (shown_) std::fprintf(stderr, "\r\033[K");
  }

 private:
  bool shown_;
};

// The stream in points to is either the file member or std::cin, so an Input must stay in place
// and outlive the reader made from it.
struct Input {
  std::ifstream file;
  std::istream* in = nullptr;
  std::string name;
};

// Answers the error message, so an empty optional means success.
std::optional<std::string> open(const std::string& path, Input& input) {
  if (path == "-") {
    input.in = &std::cin;
    input.name = "standard input";
    return std::nullopt;
  }
  // Binary mode hands the reader the bytes as they are in the file, without line ends being
  // translated on Windows.
  input.file.open(path, std::ios::binary);
  if (!input.file) return fmt::format("cannot open {}", path);
  input.in = &input.file;
  input.name = path;
  return std::nullopt;
}

readers::CsvOptions csvOptions(const std::vector<std::string>& maps) {
  readers::CsvOptions options;
  for (const std::string& m : maps) {
    // Splits at the first =, so the meaning may hold more of them: "Status=-" gives the column
    // "Status" and the meaning "-".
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

// The options write into `o` when the command line is parsed, so it must outlive this call.
void addCommon(CLI::App* sub, FileOptions& o) {
  sub->add_option("FILE", o.file, "The file to read, - for standard input")->required();
  sub->add_option("--format", o.format, "Output form")
      ->check(CLI::IsMember({"csv", "jsonl"}))
      ->capture_default_str();
  sub->add_option("--map", o.maps,
                  "A column set by hand: its number or header, =, what it holds as a header "
                  "would say it (2=\"Cs [nF]\", Status=-)");
  sub->add_flag("--show-mapping", o.showMapping,
                "Print how the file's columns are read to standard error first");
}

// "none" gives nothing, which asks for no part's intervals.
std::optional<app::PartKind> kindNamed(const std::string& name) {
  if (name == "capacitor") return app::PartKind::capacitor;
  if (name == "inductor") return app::PartKind::inductor;
  if (name == "resistor") return app::PartKind::resistor;
  return std::nullopt;
}

// Whatever is neither series nor parallel is automatic; the options' own check admits only "auto"
// besides.
app::Circuit circuitNamed(const std::string& name) {
  return name == "series"     ? app::Circuit::series
         : name == "parallel" ? app::Circuit::parallel
                              : app::Circuit::automatic;
}

// The rows finished before the failure are written first, then the message. The status is returned
// so that an action can end with this call.
int failed(std::string_view command, Output& out, const std::string& message) {
  out.flush();
  printFailure(command, message);
  return kFailure;
}

}  // namespace

void addAnnotateCommand(CLI::App& app, Action& action) {
  struct Options : FileOptions {
    Settings settings;
    std::string part = "none";
    std::string circuit = "auto";
  };
  // Shared, because the parser writes into it and the action reads it after this function has
  // returned; the callback and the action each hold a reference.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "annotate",
      "Each point of a measured sweep (CSV or Touchstone one-port) with the instrument's "
      "figures and verdict at the settings");
  addSettings(sub, o->settings, false);
  // addSettings adds these options with the rest and they are taken off again here. get_option
  // throws for an unknown name, so an option renamed there must be renamed here too.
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
  // Parsing only stores the action; the file is opened and read when the caller runs it. `action`
  // is held by reference and must still exist when the command line is parsed.
  sub->callback([o, &action] {
    action = [o] {
      // Outside the try, so that the handler can still write the rows gathered before a read
      // error.
      Output out;
      try {
        Input input;
        if (auto error = open(o->file, input)) return failed("annotate", out, *error);
        const app::Analysis analysis;
        const bool csv = o->format == "csv";
        const app::SweepAnnotator annotator(
            analysis, {o->settings, kindNamed(o->part), circuitNamed(o->circuit)});
        auto reader = readers::openSweep(*input.in, input.name, csvOptions(o->maps));
        // To standard error, so that standard output holds nothing but rows.
        if (o->showMapping) std::fputs(reader->describe().c_str(), stderr);
        if (csv) app::writeSweepCsvHeader(annotator.derived(), out.text);
        // The point and the answer are reused from one row to the next.
        readers::SweepPoint point;
        app::AnnotatedPoint answer;
        const Progress progress;
        std::uint64_t done = 0;
        while (reader->next(point)) {
          annotator.annotate(point, answer);
          if (csv) {
            app::writeSweepCsv(answer, annotator.derived(), out.text);
          } else {
            app::writeSweepJson(answer, annotator.derived(), out.text);
            // Only the JSON form gets its line end here. It must come before rowDone, which may
            // write the buffer out.
            out.text += '\n';
          }
          out.rowDone();
          progress.step(++done);
        }
        progress.end();
        // Writes what is left below the flush limit; without it a short file would print nothing.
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
    // Empty when no rule was asked for, which leaves the decision out.
    std::string rule;
    double ratio = 1;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "lot",
      "Each part of a lot (a CSV of id, nominal, tolerance, reading and optionally D, theta or "
      "Q) judged against its tolerance: pass, fail or undetermined, with the counts");
  addSettings(sub, o->settings, false);
  // Unlike in annotate, --frequency stays: the columns of a lot hold no frequency, so one setting
  // serves all its parts.
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--mode"));
  addCommon(sub, *o);
  sub->add_option("--circuit", o->circuit, "Equivalent circuit the values mean")
      ->check(CLI::IsMember({"auto", "series", "parallel"}))
      ->capture_default_str();
  sub->add_option("--rule", o->rule,
                  "Add the budget's decision on each reading by this rule (without Monte Carlo)")
      ->check(CLI::IsMember({"simple", "guard_banded", "non_binary"}));
  // With U = 0.2 a ratio of 0.5 gives a guard band of 0.1, and the default of 1 gives U itself.
  // Zero and negative ratios are refused.
  sub->add_option("--guard-ratio", o->ratio, "Guard band w = r\u00b7U of the rule")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  sub->footer(footer("lcr-accuracy-cli lot reel.csv -f 100k --rule guard_banded"));
  sub->callback([o, &action] {
    action = [o] {
      Output out;
      // Outside the try because the summary after it needs the counts. A read error returns before
      // that, so a lot read in part gets no counts.
      app::LotCounts counts;
      const bool csv = o->format == "csv";
      const std::optional<calcmod::DecisionRule> rule =
          o->rule.empty() ? std::nullopt : calcmod::decisionRuleNamed(o->rule);
      try {
        Input input;
        if (auto error = open(o->file, input)) return failed("lot", out, *error);
        const app::Analysis analysis;
        const app::LotJudge judge(analysis,
                                  {o->settings, circuitNamed(o->circuit), rule, o->ratio});
        readers::LotReader lot(*input.in, input.name, csvOptions(o->maps));
        if (o->showMapping) std::fputs(readers::describe(lot.mapping()).c_str(), stderr);
        // The header and each row are given the same judge.decides(), which keeps their columns in
        // step.
        if (csv) app::writeLotCsvHeader(judge.decides(), out.text);
        readers::LotPart p;
        app::JudgedPart judged;
        while (lot.next(p)) {
          judge.judge(p, judged);
          counts.add(judged);
          if (csv) {
            app::writeLotCsv(judged, judge.decides(), out.text);
          } else {
            app::writeLotJson(judged, judge.decides(), out.text);
            out.text += '\n';
          }
          out.rowDone();
        }
      } catch (const readers::ReadError& e) {
        return failed("lot", out, e.what());
      }
      if (csv) {
        // The rows go out before the counts, which are sent to standard error so that the CSV
        // stays a plain table.
        out.flush();
        std::fputs(app::lotCountsText(counts, rule).c_str(), stderr);
      } else {
        // In JSON Lines the counts are a last object on standard output, under the one key
        // "counts". It must be closed before the line end is added.
        app::JsonMembers last(out.text);
        app::writeLotCountsJson(counts, rule, last.member("counts"));
        last.close();
        out.text += '\n';
        out.flush();
      }
      // Parts that fail their tolerance do not change the status; it says that the lot was read to
      // its end.
      return 0;
    };
  });
}

}  // namespace cli
