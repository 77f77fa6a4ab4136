// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; component, budget and advise: a part and what it
// needs.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

TEST(Component, PrintsTheIntervalsAndTheToleranceOutcome) {
  // The tolerance is 1 % of 10 nF, or 0.1 nF, against an interval of about ±0.026 nF, hence a
  // ratio just under 4 : 1. The reading of 10.05 nF stays inside 10.1 nF even with the 0.026 nF
  // taken off, so it passes.
  const Outcome r = cli({"component", "-C", "10n", "-f", "1k", "--cable", "1m", "--tolerance", "1",
                         "--reading", "10.05n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Cp (parallel)  9.974 \u2026 10.026 nF\n"));
  EXPECT_THAT(r.out, HasSubstr("Rs (ESR)       cannot be resolved at these settings (at most"));
  EXPECT_THAT(r.out, HasSubstr("Tolerance : accuracy  3.9 : 1\n"));
  EXPECT_THAT(r.out, HasSubstr("Reading 10.05 nF: pass\n"));
  EXPECT_THAT(r.err, IsEmpty());

  // The negative D gets through the option parser and is refused by the calculation, with status
  // 1. Leaving out the part altogether is a usage error, with status 2.
  const Outcome bad = cli({"component", "-C", "10n", "-f", "1k", "-D", "-0.1"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "lcr-accuracy-cli: component: D must be a number of 0 or more\n");
  EXPECT_EQ(cli({"component", "-f", "1k"}).status, 2);
}

TEST(Component, ToleranceAndValueOfAnySizeNeverPrintHundredsOfDigits) {
  const Outcome wide = cli({"component", "-C", "100n", "-f", "1k", "--tolerance", "1e308"});
  // A tolerance above 100 % is refused before anything is printed on standard output.
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.err, "lcr-accuracy-cli: component: the tolerance must be 100 % or less\n");
  EXPECT_THAT(wide.out, IsEmpty());

  // 5 % below 1e300 F is 9.5e299 F, or 9.5e287 TF, as tera is the prefix used here. The tool ends
  // with status 1 and still prints the limits, which must be in exponent form: written out, they
  // would run to nearly 300 digits and break the line limit of 80.
  const Outcome huge = cli({"component", "-C", "1e300", "-f", "1k", "--tolerance", "5"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_THAT(huge.out, HasSubstr("Tolerance limits      9.5e+287 \u2026 1.05e+288 TF\n"));
  for (const std::string& line : lines(huge.out)) EXPECT_LT(line.size(), 80u) << line;
}

TEST(Budget, WorkedExampleAsJsonMatchesASeparateComputation) {
  // u_c, U from a Python calculation of the same rows (the record's abs_acc 1.522425 %).
  const Outcome r = cli({"budget",
                         "-p",
                         "500ohm",
                         "-f",
                         "10k",
                         "--level",
                         "0.5",
                         "--cable",
                         "1m",
                         "--bias",
                         "Voltage",
                         "--temperature",
                         "35",
                         "--readings",
                         "500.1,499.8,500.3,500.0,499.9",
                         "--resolution",
                         "0.01",
                         "--short",
                         "5m",
                         "--open",
                         "1n",
                         "--tempco",
                         "50",
                         "--delta-t",
                         "2",
                         "--row",
                         "reference:normal:0.02:2:10",
                         "--no-monte-carlo",
                         "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json b = nlohmann::json::parse(r.out);
  EXPECT_EQ(b["rows"][0]["distribution"], "rectangular");
  // The rows give u in percent. A rectangular distribution divides its half-width by √3: 1.522425
  // / 1.73205 = 0.879.
  EXPECT_NEAR(b["rows"][0]["u"].get<double>(), 0.879, 0.0005);
  EXPECT_EQ(b["rows"].size(), 7u);
  // The combined figure is in ohms. The data sheet's 0.879 % of 500 Ω makes about 4.395 Ω of it,
  // so the other rows together add less than a thousandth of an ohm or so.
  EXPECT_NEAR(b["combined"].get<double>(), 4.395812, 5e-7);
  EXPECT_NEAR(b["k"].get<double>(), 2, 1e-6);
  // The expanded figure is k times the combined one: 2 × 4.395812 = 8.79162, within the tolerance
  // given.
  EXPECT_NEAR(b["expanded"].get<double>(), 8.79163, 5e-5);
  // Switching the simulation off leaves the key in place with null, so a reader can look it up
  // either way.
  EXPECT_TRUE(b["monte_carlo"].is_null());
}

TEST(Budget, PrintsTheTableTheResultAndEachRulesDecision) {
  // 5 % around the nominal 100 nF puts the limits at 95 and 105 nF. The guard band of 400 pF moves
  // them in to 95.4 and 104.6 nF. The part at 104.9 nF lies between the two upper limits, so the
  // guarded binary rule fails it while the non-binary rule gives a conditional pass.
  const Outcome r = cli({"budget", "-p", "104.9nF", "-f", "1k", "-D", "0.001", "--cable", "1m",
                         "--readings", "104.7n,105.1n,104.9n,104.6n,105.2n", "--tolerance", "5",
                         "--nominal", "100n", "--rule", "non_binary", "--in-tolerance", "95.45"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Budget of Cp at 1 kHz: 104.9 nF"));
  EXPECT_THAT(r.out, HasSubstr("data sheet, |Z|  B     rectangular   0.2556 %"));
  // With only about 32 effective degrees of freedom, 95.45 % coverage takes a k of 2.080, above
  // the 2 that a normal distribution would need.
  EXPECT_THAT(r.out, HasSubstr("\u03bd_eff = 32.35; coverage 95.45 %: k = 2.080\n"));
  EXPECT_THAT(r.out, HasSubstr("Probability of conformance 69.85 %\n"));
  EXPECT_THAT(r.out,
              HasSubstr("binary with a guard band   400 pF      95.4 nF \u2026 104.6 nF  fail"));
  EXPECT_THAT(r.out, HasSubstr("conditional pass under the non-binary rule"));
  EXPECT_THAT(r.out, HasSubstr("PFA 0.005392 %, PFR 2.112 %"));

  // One reading shows no spread to evaluate. The message names the row by number and kind, so a
  // user with several rows can find it.
  const Outcome bad = cli({"budget", "-p", "500ohm", "-f", "10k", "--readings", "1"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "lcr-accuracy-cli: budget: row 1 (repeatability): a Type A evaluation needs at least "
            "two readings (1 given)\n");
  EXPECT_EQ(cli({"budget", "-p", "500", "-f", "10k"}).status, 2);  // no unit: no kind
}

TEST(Budget, IsABatchOperation) {
  // The settings array has the ten places that calculation takes, with null for the impedance
  // because the part follows as an argument of its own.
  const Outcome r =
      cli({"batch"},
          R"({"op":"budget","args":[["QUORIN","100R",null,10000,1,"medium","0m","Off","AC",23],)"
          R"({"value":500,"unit":"Ω"},[{"kind":"free","value":1}],{"monte_carlo":false}]})"
          "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json line = nlohmann::json::parse(r.out);
  // One row was sent and three come back, so the operation adds rows to those of the caller.
  EXPECT_EQ(line["result"]["rows"].size(), 3u);
  EXPECT_EQ(line["result"]["quantity"], "Z");
}

TEST(Component, FiguresBeyondMeaningReadAsSuch) {
  // 0.3 Ω at 4 Hz, fast, 10 mV, current bias: an absolute accuracy of 308 %, D and phase past
  // meaning.
  const Outcome r = cli({"component", "-z", "0.3", "--phase", "10", "-f", "4", "--source", "10R",
                         "--speed", "fast", "--level", "10m", "--bias", "Current"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Absolute impedance accuracy  \u00b1 308.03 %\n"));
  EXPECT_THAT(r.out, HasSubstr("Absolute phase accuracy      not meaningful\n"));
  EXPECT_THAT(r.out, HasSubstr("D accuracy                   not meaningful\n"));
  // Looks for a negative number after the plus-minus sign, which a tangent taken past 90° would
  // produce.
  EXPECT_THAT(r.out, Not(HasSubstr("\u00b1 -")));

  // 368 mΩ at 1.37 kHz: 112.88 %, where phase and D still look like ordinary numbers.
  const Outcome ordinary =
      cli({"component", "-z", "368m", "--phase", "10", "-f", "1.37k", "--source", "10R", "--speed",
           "fast", "--level", "10m", "--bias", "Current"});
  EXPECT_THAT(ordinary.out,
              HasSubstr("Verdict: Accuracy beyond meaning: 100 % or more. The absolute"));
  EXPECT_THAT(ordinary.out, HasSubstr("Absolute phase accuracy      not meaningful\n"));
  EXPECT_THAT(ordinary.out, HasSubstr("D accuracy                   not meaningful\n"));
}

TEST(Component, IsABatchOperation) {
  // Three independent requests in one run: a valid part, an unknown unit and a mode that does not
  // suit the part. Each failure is reported under its own line number and leaves the others'
  // answers in place.
  const Outcome r =
      cli({"batch"},
          R"({"op":"component","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","AC",23],)"
          R"({"value":1,"unit":"µH","q":20},null]})"
          "\n"
          R"({"op":"component","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","AC",23],)"
          R"({"value":1,"unit":"kF"},null]})"
          "\n"
          R"({"op":"component","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","RDC",23],)"
          R"({"value":1,"unit":"nF"},null]})"
          "\n");
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_THAT(out[0], StartsWith(R"({"result":{"part":{"kind":"inductor","circuit":"series",)"));
  EXPECT_THAT(out[1],
              HasSubstr(R"("kind":"arguments","message":"line 2: component: unknown unit 'kF')"));
  EXPECT_THAT(out[2], HasSubstr(R"("kind":"arguments","message":"line 3: component: a part is )"
                                R"(measured in AC mode: RDC (DC resistance) has no capacitance)"));
}

TEST(Advise, ProposesTheSettingsThatResolveAnEsrAndSaysWhatLimitsAnUnmetTarget) {
  const Outcome r = cli({"advise", "-C", "100n", "-D", "0.001", "-f", "1k", "--resolve", "ESR"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Target: ESR resolved;"));
  EXPECT_THAT(r.out, HasSubstr(" 1  slow    100 \u03a9  1 V        1 kHz"));
  // Rows are numbered from 1, so the absence of a second number means exactly one proposal.
  EXPECT_THAT(r.out, Not(HasSubstr(" 2  ")));

  const Outcome unmet =
      cli({"advise", "-C", "100n", "-D", "0.001", "-f", "1k", "--accuracy", "0.001", "--json"});
  // A target that cannot be met is an answer, not a failure: the status is 0, the list of
  // proposals is empty, and "best" and "limit" say how near it comes and what stands in the way.
  // Here the best is 0.08 % against the 0.001 % asked.
  EXPECT_EQ(unmet.status, 0) << unmet.err;
  const nlohmann::json a = nlohmann::json::parse(unmet.out);
  EXPECT_TRUE(a["proposals"].empty());
  EXPECT_EQ(a["best"]["result"]["abs_acc"], 0.08);
  EXPECT_THAT(a["limit"].get<std::string>(), HasSubstr("above the 0.001 % asked"));

  // --speed given pins it; a band with nothing in the model's span is refused.
  const Outcome pinned = cli({"advise", "-L", "10u", "--band", "1k", "1M", "--count", "31",
                              "--accuracy", "2", "--speed", "medium", "--json"});
  ASSERT_EQ(pinned.status, 0) << pinned.err;
  const nlohmann::json proposals = nlohmann::json::parse(pinned.out)["proposals"];
  for (const auto& p : proposals) {
    EXPECT_EQ(p["settings"]["speed"], "medium");
  }
  // The band is given from high to low, so it contains no frequency and ends in status 1.
  const Outcome empty = cli({"advise", "-C", "100n", "--accuracy", "1", "--band", "1M", "1k"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_THAT(empty.err, HasSubstr("advise: the band from 1e+06 Hz to 1000 Hz is empty"));
}

// U of the data sheet's budget: 0.3 % of Cp is met at medium and slow speed (0.21 % and 0.093 %
// of 100 nF with D 0.01 at 1 kHz), never fast.
TEST(Advise, UncertaintyTargetTakesItsQuantityAndCoverage) {
  const Outcome r = cli({"advise", "-C", "100n", "-D", "0.01", "-f", "1k", "--uncertainty", "0.3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Target: U at most 0.3 %;"));
  // Rank 1 goes to medium speed at 0.2084 %, although slow reaches 0.093 %: first place does not
  // go to the smallest uncertainty among the settings that meet the target.
  EXPECT_THAT(r.out, HasSubstr(" 1  medium  100 \u03a9  1 V        1 kHz       \u00b10.18 %     "
                               "\u00b10.2084 %"));
  EXPECT_THAT(r.out, HasSubstr(" 2  slow    "));
  EXPECT_THAT(r.out, Not(HasSubstr("fast")));

  const Outcome esr = cli({"advise", "-C", "100n", "-D", "0.01", "-f", "1k", "--uncertainty", "40",
                           "--quantity", "ESR", "--coverage", "99", "--json"});
  ASSERT_EQ(esr.status, 0) << esr.err;
  const nlohmann::json a = nlohmann::json::parse(esr.out);
  EXPECT_EQ(a["uncertainty_of"], "ESR");
  // Without this check an empty list would pass the loop below unexamined.
  ASSERT_FALSE(a["proposals"].empty());
  for (const auto& p : a["proposals"]) EXPECT_LE(p["figure"].get<double>(), 40);

  // A quantity alone has no target to apply to, so the option parser refuses it as a usage error
  // before any search.
  const Outcome lone = cli({"advise", "-C", "100n", "-f", "1k", "--quantity", "ESR"});
  EXPECT_EQ(lone.status, 2);
  EXPECT_THAT(lone.err, HasSubstr("--quantity requires --uncertainty"));
}

TEST(Advise, IsABatchOperation) {
  // The request matches the first case of the ESR test above: 100 nF with D 0.001 at 1 kHz, ESR to
  // be resolved. The two trailing nulls leave optional arguments out.
  const Outcome r = cli(
      {"batch"},
      R"({"op":"advise","args":[["QUORIN","100R",null,1000,1,"medium","0m","Off","AC",23],)"
      R"({"value":100,"unit":"nF","d":0.001},{"kind":"resolvable","quantity":"ESR"},null,null]})"
      "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json line = nlohmann::json::parse(r.out);
  ASSERT_EQ(line["result"]["proposals"].size(), 1u);
  // The settings passed in say medium and the proposal says slow, so the speed in that array does
  // not pin the search as --speed does on the command line.
  EXPECT_EQ(line["result"]["proposals"][0]["settings"]["speed"], "slow");
}

// budget and component read how a part was measured through the same options.
TEST(PartOptions, BudgetAndComponentReadTheSamePart) {
  // Three ways to state the losses: D with a series circuit, Q, and a phase, where −89° is 1°
  // short of a pure capacitor.
  for (const std::vector<std::string>& measured :
       {std::vector<std::string>{"-D", "0.001", "--circuit", "series"},
        std::vector<std::string>{"-Q", "20"}, std::vector<std::string>{"--phase", "-89"}}) {
    std::vector<std::string> component = {"component", "-C", "100n", "-f", "1k", "--json"};
    // budget takes the value with its unit through -p, component takes the bare number through -C.
    // The same 100 nF must come out of both.
    std::vector<std::string> budget = {"budget", "-p",     "100nF",           "-f",
                                       "1k",     "--json", "--no-monte-carlo"};
    component.insert(component.end(), measured.begin(), measured.end());
    budget.insert(budget.end(), measured.begin(), measured.end());
    const Outcome c = cli(component);
    const Outcome b = cli(budget);
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // Compares the whole "part" object, so a default that differs between the two commands fails
    // as well as a differing value.
    EXPECT_EQ(nlohmann::json::parse(b.out)["part"], nlohmann::json::parse(c.out)["part"])
        << measured[0];
  }
  for (const char* command : {"component", "budget"}) {
    // D and Q describe the same loss, so giving both is refused as a usage error in either
    // command. The choice between -p and -C keeps the rest of the command line valid, which leaves
    // the conflict as the cause.
    const Outcome both = cli({command, std::string(command) == "budget" ? "-p" : "-C",
                              std::string(command) == "budget" ? "100nF" : "100n", "-f", "1k", "-D",
                              "0.1", "-Q", "10"});
    EXPECT_EQ(both.status, 2) << command;
    EXPECT_THAT(both.err, HasSubstr("--dissipation excludes --quality")) << command;
  }
}

}  // namespace
