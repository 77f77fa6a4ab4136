// SPDX-License-Identifier: MIT
// grid and sweep: the figures and verdicts over a map or along a curve, as CSV or JSON Lines for
// plotting elsewhere.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Pipeline.h"
#include "Present.h"
#include "Quantity.h"
#include "app/Analysis.h"
#include "app/JsonWriter.h"
#include "app/ResultFields.h"

namespace cli {
namespace {

// Declares the two subcommands with CLI11 and turns the parsed GridOptions into an
// app::GridRequest, whose answer goes to standard output. The options write straight into the
// members of a GridOptions held by a shared_ptr, because parsing happens after the function that
// declared them has returned. A subcommand's callback computes nothing: it stores a closure in the
// caller's Action, and running that closure calls runGrid. Both commands share runGrid, where a y
// axis that is set makes a map and an empty one a curve.
struct QuantityName {
  app::Quantity quantity;
  std::string_view name;
};
constexpr QuantityName kQuantities[] = {{app::Quantity::impedance, "impedance"},
                                        {app::Quantity::frequency, "frequency"},
                                        {app::Quantity::level, "level"},
                                        {app::Quantity::temperature, "temperature"}};

// An axis bound takes the unit of any of the four quantities.
constexpr std::string_view kAxisUnits[] = {
    "Ohms", "ohms", "Ohm", "ohm", "\u03a9", "\u2126", "Hz", "hz", "V", "v", "\u00b0C", "degC", "C"};

std::string_view nameOf(app::Quantity q) {
  for (const QuantityName& n : kQuantities) {
    if (n.quantity == q) return n.name;
  }
  return {};
}

// The fallback is not reached from the command line: addAxis builds its check from the same table,
// and the preset names are in it too.
app::Quantity quantityNamed(const std::string& name) {
  for (const QuantityName& n : kQuantities) {
    if (n.name == name) return n.quantity;
  }
  return app::Quantity::frequency;
}

// One axis as typed: quantity and scale stay texts until toAxis resolves them, since the default
// scale depends on the quantity finally chosen.
struct AxisOptions {
  std::string quantity;
  double from = 0;
  double to = 0;
  unsigned count = 50;
  std::string scale;                // empty: log, linear for temperature
  std::vector<double> values = {};  // given: the axis itself, in place of from, to, count and scale
};

struct GridOptions {
  Settings settings;
  AxisOptions x;
  std::optional<AxisOptions> y;
  std::string figures = "abs_acc,abs_pha";
  std::string format = "csv";
  unsigned threads = 0;
};

// The prefix shapes the option names: "x" gives --x, --x-from and --x-values, while an empty one
// gives --over, --from and --values. The options keep references to `a`, so it must outlive the
// parse and stay where it is. `most` bounds only the count option; the length of a values list is
// not checked here.
void addAxis(CLI::App* sub, const std::string& prefix, const std::string& what, AxisOptions& a,
             std::uint32_t most) {
  std::vector<std::string> names;
  for (const QuantityName& n : kQuantities) names.emplace_back(n.name);
  const std::string dash = prefix.empty() ? "--" : "--" + prefix + "-";
  sub->add_option(prefix.empty() ? "--over" : "--" + prefix, a.quantity,
                  "The quantity " + what + " varies")
      ->check(CLI::IsMember(names))
      ->capture_default_str();
  // Gathered so that the values option can exclude each of them below. The quantity option stays
  // out of the array, because a list of values still needs to know what it varies.
  CLI::Option* spaced[] = {
      addQuantity(sub, dash + "from", a.from, "First value of " + what + " (10k, 1MHz, 500mV)",
                  kAxisUnits)
          ->default_str(fmt::format("{}", a.from)),
      addQuantity(sub, dash + "to", a.to, "Last value of " + what, kAxisUnits)
          ->default_str(fmt::format("{}", a.to)),
      sub->add_option(dash + "count", a.count, "Values along " + what)
          ->check(CLI::Range(1u, most))
          ->capture_default_str(),
      sub->add_option(dash + "scale", a.scale, "Spacing: log (temperature: linear) or linear")
          ->check(CLI::IsMember({"log", "linear"}))};
  CLI::Option* given = sub->add_option_function<std::vector<std::string>>(
      dash + "values",
      [&a](const std::vector<std::string>& texts) {
        a.values.clear();
        // Dereferenced without a test because CLI11 runs the check below on each text before this
        // callback, so an unreadable one has already ended the parse.
        for (const std::string& text : texts) a.values.push_back(*parseQuantity(text, kAxisUnits));
      },
      "The values of " + what +
          " themselves, ascending, comma-separated (1,10,100k), in place "
          "of its from, to, count and scale");
  given->delimiter(',')
      ->type_name("NUMBER,...")
      ->check(CLI::Validator(
          [](std::string& text) {
            // For a CLI11 validator an empty string means accepted; other text is the error shown.
            return parseQuantity(text, kAxisUnits) ? std::string()
                                                   : unreadableQuantity(text, kAxisUnits);
          },
          "", "QUANTITY"));
  // Exclusion works both ways and counts only options actually given, so the presets of from, to
  // and count do not clash with a list.
  for (CLI::Option* option : spaced) given->excludes(option);
}

app::Axis toAxis(const AxisOptions& a) {
  const app::Quantity q = quantityNamed(a.quantity);
  // An explicit scale wins for any quantity: with none, impedance is log and temperature linear,
  // but "log" given for temperature is passed on as log.
  const bool log = a.scale.empty() ? q != app::Quantity::temperature : a.scale == "log";
  return {q, a.from, a.to, static_cast<std::uint32_t>(a.count), log, a.values};
}

void addOutputOptions(CLI::App* sub, GridOptions& o) {
  // Names are not checked while parsing; runGrid looks them up and reports an unknown one as a
  // usage error.
  sub->add_option("--figures", o.figures,
                  "Figures wanted, comma-separated: imp_acc, abs_acc, abs_pha, upper, lower, "
                  "pha_acc, abs_d")
      ->capture_default_str();
  sub->add_option("--format", o.format, "csv, or jsonl for JSON Lines")
      ->check(CLI::IsMember({"csv", "jsonl"}))
      ->capture_default_str();
  sub->add_option("-j,--threads", o.threads, "Threads computing; 0: a default from the machine")
      ->check(CLI::Range(0u, 256u))
      ->capture_default_str();
}

// Returns kUsage for an unknown figure or a request refused with GridError, kFailure when writing
// fails, and 0 otherwise. Rows are gathered in one string and written last, so a refused request
// prints none.
int runGrid(std::string_view command, const GridOptions& o) {
  app::GridRequest request;
  request.settings = o.settings;
  request.x = toAxis(o.x);
  if (o.y) request.y = toAxis(*o.y);
  request.threads = o.threads;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = o.figures.find(',', start);
    // For "abs_acc,abs_pha" the first pass takes 7 characters from 0, the second starts at 8. With
    // no comma left, npos - start is still larger than the text, and substr stops at its end.
    // Spaces are not trimmed.
    const std::string name = o.figures.substr(start, comma - start);
    const std::optional<app::Field> field = app::fieldNamed(name);
    if (!field) {
      printFailure(command, "unknown figure \"" + name + "\"");
      return kUsage;
    }
    request.figures.push_back(*field);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  app::Grid grid;
  try {
    grid = app::Analysis{}.grid(request);
  } catch (const app::GridError& e) {
    printFailure(command, e.what());
    return kUsage;
  }
  const bool json = o.format == "jsonl";
  const std::string xName(nameOf(request.x.quantity));
  const std::string yName = request.y ? std::string(nameOf(request.y->quantity)) : "";
  std::string out;
  if (!json) {
    out += xName;
    if (request.y) out += "," + yName;
    // Named from the grid's own list, the one that also indexes its values, so headings and cells
    // stay in step.
    for (app::Field f : grid.figures) out.append(",").append(app::info(f).name);
    out += ",verdict\n";
  }
  const std::size_t nx = grid.x.size();
  const std::size_t cells = grid.cells();
  for (std::size_t cell = 0; cell < cells; ++cell) {
    // x runs fastest: with 50 x values, cell 120 is ix 20, iy 2.
    const std::size_t ix = cell % nx;
    const std::size_t iy = cell / nx;
    if (json) {
      app::JsonMembers record(out);
      record.number(xName, grid.x[ix]);
      if (request.y) record.number(yName, grid.y[iy]);
      for (std::size_t k = 0; k < grid.figures.size(); ++k) {
        // Values lie figure by figure, one block of `cells` each: with 2500 cells, the second
        // figure of cell 120 is at 2620.
        record.number(app::info(grid.figures[k]).name, grid.values[k * cells + cell]);
      }
      record.text("verdict", app::toString(grid.status[cell])).close();
      out += '\n';
    } else {
      app::writeJsonNumber(grid.x[ix], out);
      if (request.y) {
        out += ',';
        app::writeJsonNumber(grid.y[iy], out);
      }
      for (std::size_t k = 0; k < grid.figures.size(); ++k) {
        out += ',';
        // No figure: an empty cell; the verdict says why.
        const float value = grid.values[k * cells + cell];
        if (!std::isnan(value)) app::writeJsonNumber(value, out);
      }
      out.append(",").append(app::toString(grid.status[cell])).append("\n");
    }
  }
  try {
    writeAll(stdout, out);
  } catch (const std::exception& e) {
    printFailure(command, e.what());
    return kFailure;
  }
  return 0;
}

}  // namespace

void addGridCommand(CLI::App& app, Action& action) {
  auto o = std::make_shared<GridOptions>();
  o->x = {"frequency", 20, 10e6, 50, ""};
  // Must be set before addAxis below, which binds options to the members inside the optional.
  o->y = AxisOptions{"impedance", 0.01, 100e6, 50, ""};
  CLI::App* sub = app.add_subcommand(
      "grid",
      "Figures and verdict over a map of two quantities (frequency and impedance unless chosen), "
      "one row per cell, for plotting elsewhere");
  addSettings(sub, o->settings, false);
  addAxis(sub, "x", "the x axis", o->x, app::kMaxAxisCount);
  addAxis(sub, "y", "the y axis", *o->y, app::kMaxAxisCount);
  addOutputOptions(sub, *o);
  sub->footer(
      footer("lcr-accuracy-cli grid --model QUORIN --x frequency --x-from 100 --x-to 1M "
             "--y impedance --y-from 1 --y-to 10M --figures abs_acc > map.csv"));
  // Both closures hold a share of the options, keeping them alive until the action runs. `action`
  // itself is held by reference and must outlive the parse.
  sub->callback([o, &action] { action = [o] { return runGrid("grid", *o); }; });
}

void addSweepCommand(CLI::App& app, Action& action) {
  auto o = std::make_shared<GridOptions>();
  o->x = {"frequency", 20, 10e6, 50, ""};
  // y stays empty here, so rows carry one quantity column.
  CLI::App* sub = app.add_subcommand(
      "sweep",
      "Figures and verdict along one quantity (frequency unless chosen), one row per value, for "
      "plotting elsewhere");
  addSettings(sub, o->settings, false);
  addAxis(sub, "", "the sweep", o->x, app::kMaxCurveCount);
  addOutputOptions(sub, *o);
  sub->footer(
      footer("lcr-accuracy-cli sweep -z 50 --over frequency --from 20 --to 1M --count 100 "
             "--format jsonl"));
  sub->callback([o, &action] { action = [o] { return runGrid("sweep", *o); }; });
}

}  // namespace cli
