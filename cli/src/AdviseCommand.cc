// SPDX-License-Identifier: MIT
// `advise`: the fastest settings that meet what a part needs.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "PartOptions.h"
#include "Present.h"
#include "Quantity.h"
#include "app/Advice.h"

namespace cli {
namespace {

// "1 kHz", "620 µA": three significant digits and an SI prefix.
std::string withPrefix(double value, std::string_view unit) {
  // Ordered from the largest scale down, because the loop takes the first entry that fits: 0.00062
  // A passes over 1e-3, meets 1e-6 and prints as "620 µA".
  static constexpr std::pair<double, std::string_view> kPrefixes[] = {
      {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "\u00b5"}, {1e-9, "n"}};
  for (const auto& [scale, symbol] : kPrefixes) {
    // The slack of 1e-12 keeps a value that rounding left a hair under a scale with that prefix,
    // so a computed 999.9999999999999 Hz still reads "1 kHz" and not "1000 Hz".
    if (std::abs(value) >= scale * (1 - 1e-12)) {
      return fmt::format("{:.4g} {}{}", value / scale, symbol, unit);
    }
  }
  // Reached by zero, by magnitudes under 1e-9 and by NaN, which fails each comparison; they print
  // without a prefix, as in "0 V".
  return fmt::format("{:.3g} {}", value, unit);
}

using Kind = app::AdviceTarget::Kind;

// An unresolved quantity has neither figure nor ratio.
std::string figureText(const app::Proposal& p, Kind target) {
  // A ratio target reads `ratio`, the other targets read `figure`. Both branches give a dash for a
  // number that is not finite, so "inf" or "nan" does not land in the table.
  if (target == Kind::ratio) {
    return p.ratio && std::isfinite(*p.ratio) ? fmt::format("{:.3g} : 1", *p.ratio) : "\u2014";
  }
  return std::isfinite(p.figure) ? fmt::format("\u00b1{:.4g} %", p.figure) : "\u2014";
}

// Padded to `width` characters, not bytes (Ω, µ, ±).
std::string padded(const std::string& text, std::size_t width) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. "10 Ω" is five bytes
  // but four characters, so a width of 7 adds three spaces.
  const auto n = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  // The comparison comes before the subtraction because both are unsigned: a text longer than
  // `width` would wrap to a huge count. Such a text is left whole and pushes the rest of its line
  // to the right.
  return text + std::string(n < width ? width - n : 0, ' ');
}

void printProposal(const app::Proposal& p, Kind target, std::size_t index) {
  const Settings& s = p.settings;
  // The widths 8, 7, 11, 12, 12 and 12 match the heading in printAdvice; change them together. An
  // src_imp other than "10R" is shown as 100 Ω. The padded strings are temporaries that last until
  // printf returns, so their c_str() pointers hold for the call.
  std::printf("%2zu  %s%s%s%s%s%s%s, %s\n", index, padded(s.speed, 8).c_str(),
              padded(s.src_imp == "10R" ? "10 \u03a9" : "100 \u03a9", 7).c_str(),
              padded(withPrefix(s.test_volt, "V"), 11).c_str(),
              padded(withPrefix(s.freq, "Hz"), 12).c_str(),
              padded(fmt::format("\u00b1{} %", number(p.result.abs_acc)), 12).c_str(),
              padded(figureText(p, target), 12).c_str(), withPrefix(p.part_voltage, "V").c_str(),
              withPrefix(p.part_current, "A").c_str());
  if (p.warning) std::printf("    Warning: %s\n", p.warning->c_str());
}

// Prints the condition and target first, then either the numbered proposals or, when there are
// none, the closest setting and the reason. `label` is the target in words as the parse callback
// built it; `target` picks the figure column.
int printAdvice(const app::Advice& a, Kind target, const std::string& label) {
  // The condition is a pointer and may be null. Its text is printed with an explicit length, so it
  // needs no terminating zero.
  if (a.condition != nullptr) {
    std::printf("Test condition: %.*s\n", static_cast<int>(a.condition->description.size()),
                a.condition->description.data());
  }
  std::printf("Target: %s; %zu settings searched\n", label.c_str(), a.searched);
  if (a.proposals.empty()) {
    std::printf("No setting meets the target.\n");
    // `best` may be missing too, in which case the limit text alone explains the result.
    if (a.best) {
      std::printf("Best reached:\n");
      printProposal(*a.best, target, 1);
    }
    std::printf("%s\n", a.limit.value_or("").c_str());
    return 0;  // an answer, as with --json: the target is out of reach, not the call wrong
  }
  // The heading of the sixth column follows the kind of target, since figureText fills that column
  // with a different figure for each; "Within" is left for the resolvable kind.
  std::printf("\n #  Speed   Source Level      Frequency   |Z| acc.    %-12sAt the part\n",
              target == Kind::ratio         ? "Ratio"
              : target == Kind::accuracy    ? "Figure"
              : target == Kind::uncertainty ? "U"
                                            : "Within");
  std::size_t i = 0;
  // The proposals keep the order the search gave them and are numbered from 1.
  for (const app::Proposal& p : a.proposals) printProposal(p, target, ++i);
  return 0;
}

// Runs the search and turns its outcome into an exit code. Input errors from the request or the
// part become a printed failure and kFailure; an answer, even one without proposals, returns 0.
int runAdvise(const app::AdviceRequest& request, bool json, const std::string& label) {
  std::optional<app::Advice> advice;
  try {
    // The count is looked at for a band alone. Throwing inside the try sends a refusal through the
    // same handler as an error raised by the search itself.
    if (request.frequency.kind == app::FrequencyChoice::Kind::band) {
      // As the request's JSON reader refuses it, before the search looks at anything else.
      if (auto refused = app::bandCountRefusal(request.frequency.count)) {
        throw app::AdviceInputError(*refused);
      }
    }
    advice = answerOf("advise", [&] { return app::Analysis{}.advise(request); });
  } catch (const app::AdviceInputError& e) {
    printFailure("advise", e.what());
    return kFailure;
  } catch (const app::ComponentInputError& e) {
    printFailure("advise", e.what());
    return kFailure;
  }
  // answerOf can come back empty without throwing; that ends as a failure with nothing more
  // printed here.
  if (!advice) return kFailure;
  if (json) {
    printJson(app::toJson(*advice));
    return 0;
  }
  return printAdvice(*advice, request.target.kind, label);
}

}  // namespace

// Declares the options and leaves the work to two later steps: the parse callback checks them and
// builds the request, and the action it stores runs the search. Command line mistakes therefore
// surface as CLI parse errors before any search starts.
void addAdviseCommand(CLI::App& app, Action& action) {
  struct Options {
    Settings settings;
    double accuracy = 0;
    std::string resolve;
    double tolerance = 0;
    double ratio = 4;
    double uncertainty = 0;
    std::string quantity;
    double coverage = 95.45;  // percent, as budget takes it
    std::vector<std::string> band;
    std::uint32_t count = 0;
    std::string preset = "auto";
    std::vector<std::string> pins;
    bool json = false;
  };
  // CLI11 writes into these fields after this function has returned, and the callback and action
  // read them later still, so the options live in a shared pointer that the lambdas hold.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "advise", "The fastest source, speed, level and frequency that meet what a part needs");
  addSettings(sub, o->settings, false);
  // Both options have to exist before they can be removed, so this follows addSettings. The
  // callback sets the mode to AC itself, and the part options describe the component.
  sub->remove_option(sub->get_option("--impedance"));
  sub->remove_option(sub->get_option("--mode"));
  // A function, not a part: its values exist after parsing, so the callback calls it then.
  const std::function<app::ComponentPart()> part = addPartOptions(sub);
  // The option pointers are kept because count() tells a given option from a default; a stored 0
  // could be either.
  CLI::Option* accuracy =
      sub->add_option("--accuracy", o->accuracy, "Target: |Z| accuracy at most this, percent");
  CLI::Option* resolve =
      sub->add_option("--resolve", o->resolve, "Target: resolve this loss quantity")
          ->check(CLI::IsMember({"ESR", "Rs", "D", "Q", "Rp"}));
  CLI::Option* tolerance = sub->add_option("--tolerance", o->tolerance,
                                           "Target: a tolerance of the value, percent, at --ratio");
  // With the default of 4, `--tolerance 5` asks for an accuracy of 1.25 % or better. Giving
  // --ratio without --tolerance is a parse error.
  sub->add_option("--ratio", o->ratio, "Tolerance : accuracy at least this")
      ->capture_default_str()
      ->needs(tolerance);
  CLI::Option* uncertainty =
      sub->add_option("--uncertainty", o->uncertainty,
                      "Target: U of the data sheet's budget at most this, percent of the value");
  sub->add_option("--quantity", o->quantity, "The budget's quantity; default the part's own")
      ->check(CLI::IsMember({"Z", "theta", "Cs", "Cp", "Ls", "Lp", "ESR", "Rp", "D", "Q"}))
      ->needs(uncertainty);
  sub->add_option("--coverage", o->coverage, "The coverage probability of U, percent")
      ->capture_default_str()
      ->needs(uncertainty);
  // These three lines cover the six pairs of the four targets, so at most one can be given. That
  // none was given is caught in the callback.
  accuracy->excludes(resolve)->excludes(tolerance)->excludes(uncertainty);
  resolve->excludes(tolerance)->excludes(uncertainty);
  tolerance->excludes(uncertainty);
  CLI::Option* band = sub->add_option("--band", o->band, "Search the frequencies FROM TO (1k 1M)")
                          ->expected(2)
                          ->type_name("FROM TO");
  sub->add_option("--count", o->count, "Frequencies in the band; 0: ten per decade")
      ->capture_default_str()
      ->needs(band);
  // The value is optional: a bare --preset counts as given and takes "auto", which differs from
  // leaving the option out.
  CLI::Option* preset = sub->add_option("--preset", o->preset,
                                        "The frequency of a test condition: auto, ceramic_1MHz, "
                                        "capacitor_1kHz, capacitor_120Hz, inductor")
                            ->expected(0, 1)
                            ->default_str("auto");
  band->excludes(preset);
  sub->add_option("--pin", o->pins,
                  "Keep a setting as given: src_imp, speed, test_volt, freq (--source, --speed "
                  "and --level pin theirs when given)");
  addJsonFlag(sub, o->json);
  sub->footer(footer("lcr-accuracy-cli advise -C 100n -D 0.001 -f 1k --resolve ESR"));
  sub->callback([o, sub, part, accuracy, resolve, tolerance, uncertainty, band, preset, &action] {
    app::AdviceRequest request;
    app::AdviceTarget& target = request.target;
    std::string label;
    if (accuracy->count() > 0) {
      target.kind = Kind::accuracy;
      target.percent = o->accuracy;
      label = fmt::format("|Z| accuracy at most {:g} %", o->accuracy);
    } else if (resolve->count() > 0) {
      target.kind = Kind::resolvable;
      target.quantity = o->resolve;
      label = o->resolve + " resolved";
    } else if (tolerance->count() > 0) {
      target.kind = Kind::ratio;
      target.tolerance = o->tolerance;
      target.ratio = o->ratio;
      label = fmt::format("\u00b1{:g} % at {:g} : 1", o->tolerance, o->ratio);
    } else if (uncertainty->count() > 0) {
      target.kind = Kind::uncertainty;
      target.percent = o->uncertainty;
      // The option is in percent, the request holds a fraction: 95.45 becomes 0.9545.
      target.coverage = o->coverage / 100;
      if (!o->quantity.empty()) target.budget_of = app::budgetQuantityNamed(o->quantity);
      label = fmt::format("U{} at most {:g} %", o->quantity.empty() ? "" : "(" + o->quantity + ")",
                          o->uncertainty);
    } else {
      // Thrown during parsing, so it is reported like a missing required option.
      throw CLI::RequiredError("--accuracy, --resolve, --tolerance or --uncertainty");
    }
    app::FrequencyChoice& frequency = request.frequency;
    if (band->count() > 0) {
      // Both ends are read before the request is touched; "1k 1M" gives 1000 and 1000000. The
      // option expects exactly two values, so both indexes exist.
      double ends[2] = {0, 0};
      for (std::size_t i = 0; i < 2; ++i) {
        const auto read = parseQuantity(o->band[i], units::kHertz);
        if (!read)
          throw CLI::ValidationError("--band", unreadableQuantity(o->band[i], units::kHertz));
        ends[i] = *read;
      }
      frequency.kind = app::FrequencyChoice::Kind::band;
      frequency.from = ends[0];
      frequency.to = ends[1];
      frequency.count = o->count;
    } else if (preset->count() > 0) {
      frequency.kind = app::FrequencyChoice::Kind::preset;
      frequency.preset = o->preset;
    }
    request.pins = o->pins;
    static constexpr std::pair<const char*, const char*> kPinning[] = {
        {"--source", "src_imp"}, {"--speed", "speed"}, {"--level", "test_volt"}};
    // A setting given by its own option is pinned as well, which may list a name twice if --pin
    // names it too. The frequency is not in this table: -f alone does not pin it, `--pin freq`
    // does.
    for (const auto& [option, name] : kPinning) {
      if (sub->get_option(option)->count() > 0) request.pins.emplace_back(name);
    }
    // Set before the copy on the next line, since the request keeps its own settings.
    o->settings.mode = "AC";
    request.settings = o->settings;
    request.part = part();
    // The request and label are captured by value because the callback's locals are gone when the
    // action runs.
    action = [o, request, label] { return runAdvise(request, o->json, label); };
  });
}

}  // namespace cli
