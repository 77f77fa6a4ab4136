// SPDX-License-Identifier: MIT
// calc: the accuracy statement of one point, with its verdict, and on request how it came about.
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "Present.h"
#include "app/Analysis.h"
#include "app/JsonSurface.h"
#include "app/JsonWriter.h"

namespace cli {
namespace {

// Turns one set of parsed settings into a printed assessment and an exit status. Registration
// binds the parser to a shared options object; when the subcommand is chosen, its callback stores
// a closure that does the work once parsing is over. With --json the record goes to standard
// output whatever the verdict. Otherwise a point outside gets its reasons on standard error, and
// the other verdicts get the figures and the settings.
struct CalcOptions {
  Settings settings;
  bool json = false;
  bool explain = false;
  std::string require;
};

int runCalc(const CalcOptions& o) {
  const app::Assessment a = app::Analysis{}.assessment(o.settings);
  const bool figures = a.verdict != app::Verdict::outside;
  if (o.json) {
    // The record alone, as the page and batch's calculation give it; with --explain the whole
    // assessment.
    std::printf("%s\n", app::jsonText(o.explain ? app::toJson(a) : app::toJson(a.result)).c_str());
    // Returns before the branch below, so with JSON output even an outside verdict gets its status
    // from verdictStatus and not kFailure.
    return verdictStatus(a.verdict, o.require);
  }
  if (!figures) {
    printFailure("calc", "no accuracy statement for these settings");
    for (const std::string& reason : a.reasons) std::fprintf(stderr, "  %s\n", reason.c_str());
    return kFailure;
  }
  printAssessment(a);
  printSettings(o.settings);
  // The breakdown is dereferenced untested: the assessment has to carry one whenever its verdict
  // is not outside.
  if (o.explain) printBreakdown(*a.breakdown, o.settings.imp);
  return verdictStatus(a.verdict, o.require);
}

}  // namespace

void addCalcCommand(CLI::App& app, Action& action) {
  auto o = std::make_shared<CalcOptions>();
  CLI::App* sub = app.add_subcommand(
      "calc",
      "Accuracy statement of one measurement point, with its verdict, as the page shows it");
  addSettings(sub, o->settings);
  sub->add_flag("--json", o->json,
                "Print the result as JSON, as the batch mode does (with --explain: the whole "
                "assessment)");
  sub->add_flag("--explain", o->explain,
                "Show how the figures are calculated: the accuracy range row, each factor and the "
                "calibration term");
  addRequireOption(sub, o->require);
  sub->footer(
      footer("lcr-accuracy-cli calc -z 500 -f 10k --level 0.5 --speed medium --cable 1m --bias "
             "Voltage --temperature 35 --explain"));
  // Both closures hold the shared_ptr by value, which keeps the options alive after this function
  // returns.
  sub->callback([o, &action] { action = [o] { return runCalc(*o); }; });
}

}  // namespace cli
