// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; usage errors, help, debug lines, exit statuses,
// near-miss names.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

// One row of the usage-error table: what cli() is given and a fragment that standard error must
// contain. The fragment is sought as a substring, so a row can give a whole sentence or a single
// word such as "kF".
struct UsageCase {
  // Becomes the last part of the test's name through the lambda at the end of the instantiation,
  // so it must be unique in the table and keep to the letters, digits and underscores GoogleTest
  // accepts there.
  const char* name;
  std::vector<std::string> args;
  // Must not be null, because HasSubstr builds a string from it.
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of UsageCase. Without it a failing row would be shown as the raw bytes of the
// struct.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public testing::TestWithParam<UsageCase> {};

// Runs the tool once for a row. An empty standard output matters as much as the status: a script
// that pipes the output on must not receive part of an answer along with status 2.
TEST_P(UsageErrors, ExitWithStatusTwoAndSayWhy) {
  const Outcome r = cli(GetParam().args);
  // EXPECT rather than ASSERT, so one run reports a wrong status, stray output and a wrong message
  // together.
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err, HasSubstr(GetParam().message));
}

// A row is found under its name, for example
// Commands/UsageErrors.ExitWithStatusTwoAndSayWhy/NoSubcommand. BelowAbsoluteZero and BadThreads
// pass a negative number as a separate argument, so "-300" and "-1" have to be read as the values
// of the options before them and not as options themselves.
INSTANTIATE_TEST_SUITE_P(
    Commands, UsageErrors,
    testing::Values(
        UsageCase{"NoSubcommand", {}, "A subcommand is required"},
        UsageCase{"UnknownSubcommand", {"calculate"}, "unknown subcommand \"calculate\""},
        UsageCase{"MissingImpedance", {"calc", "-f", "1k"}, "--impedance is required"},
        UsageCase{"UnreadableNumber", {"calc", "-z", "1", "-f", "10kk"}, "cannot read \"10kk\""},
        UsageCase{"NumberBeyondADouble",
                  {"calc", "-z", "1e999", "-f", "1k"},
                  "\"1e999\" is a number beyond the range of a double"},
        UsageCase{"BelowAbsoluteZero",
                  {"calc", "-z", "1k", "-f", "1k", "--temperature", "-300"},
                  "--temperature: An ambient temperature of -300 \u00b0C is below absolute zero "
                  "(-273.15 \u00b0C)."},
        UsageCase{"CapacitanceInHenries",
                  {"component", "-C", "4.7uH", "-f", "1k"},
                  "--capacitance: \"4.7uH\" is an inductance: a capacitance takes the unit F"},
        UsageCase{"ReadingOfAnotherKind",
                  {"component", "-C", "100n", "-f", "1k", "--tolerance", "5", "--reading", "100nH"},
                  "--reading: \"100nH\" is an inductance: the reading of a capacitance takes the "
                  "unit F"},
        UsageCase{"UnknownModel", {"calc", "-z", "1", "-f", "1", "--model", "quorin"}, "quorin"},
        UsageCase{"NeitherComponent",
                  {"reactance", "-f", "1k"},
                  "--capacitance or --inductance is required"},
        UsageCase{"BothComponents", {"reactance", "-f", "1k", "-C", "1u", "-L", "1m"}, "excludes"},
        UsageCase{"UnknownUnit",
                  {"limits", "--lower", "1", "--upper", "2", "--phase", "0.1", "-f", "1k", "--unit",
                   "kF"},
                  "kF"},
        UsageCase{"NoConversion", {"range"}, "--designation or --value is required"},
        UsageCase{"BadThreads", {"batch", "--threads", "-1"}, "threads"},
        UsageCase{"NoSuchFile", {"batch", "/nonexistent/input.jsonl"}, "input.jsonl"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Help, EverySubcommandHasAnExample) {
  for (const char* command : {"calc", "reactance", "limits", "evaluate", "check", "voltage-range",
                              "sweep-limits", "range", "batch"}) {
    // The braces build a fresh argument list in each pass, as cli() takes its list by value and
    // moves it on.
    const Outcome r = cli({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    // For calc the text sought is "Example:", a line break, two spaces and "lcr-accuracy-cli
    // calc", so the example must follow its heading directly and show the subcommand asked about.
    // The std::string is needed because two character pointers cannot be joined with +.
    EXPECT_THAT(r.out, HasSubstr("Example:\n  lcr-accuracy-cli " + std::string(command)))
        << command;
  }
  const Outcome version = cli({"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the start is compared, so a new version number does not break the test.
  EXPECT_THAT(version.out, StartsWith("lcr-accuracy-cli "));
}

// Runs the same check quietly first and then with debug lines asked for in two ways, by -v and by
// SPDLOG_LEVEL in the environment, which must give the same result.
TEST(DebugLines, GoToStandardErrorWithTheLogPrefixOnlyWhenAsked) {
  const std::vector<std::string> check = {"check",   "-z",  "50",       "-f", "100001",
                                          "--level", "1.5", "--source", "10R"};
  // StartsWith on the whole of standard error shows that no debug line comes before the verdict in
  // the quiet run.
  EXPECT_THAT(cli(check).err, StartsWith("lcr-accuracy-cli: check: not valid\n"));
  for (const Outcome& r :
       {cli({"-v", "check", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R"}),
        cli(check, "", {"SPDLOG_LEVEL=debug"})}) {
    // Compared in full, so a debug line that strayed to standard output would fail here.
    EXPECT_EQ(r.out, "not valid\n");
    // Entries 0 to 2 come before the not-valid line, which is entry 3. The size check that follows
    // has to be an ASSERT: with fewer than four lines, reading err[3] would run past the end of
    // the vector.
    const std::vector<std::string> err = lines(r.err);
    // Then the not-valid line, and the debug lines of finding its reason.
    ASSERT_GT(err.size(), 3u) << r.err;
    EXPECT_EQ(err[3], "lcr-accuracy-cli: check: not valid");
    // MatchesRegex must match the entire line, so the date and time are left open as runs of
    // digits and separators while the level and the message are fixed.
    EXPECT_THAT(err[2], testing::MatchesRegex(
                            R"(\[[0-9-]+ [0-9:.]+\] \[debug\] Measured impedance \(50\.0\) / )"
                            R"(frequency \(100001\): invalid voltage!)"));
  }
  // Here -v follows the subcommand, whereas the loop above puts it in front; both places must
  // switch the debug lines on. Level and source are left to their defaults.
  const std::vector<std::string> verboseAfter = {"check", "-z", "50", "-f", "100001", "-v"};
  EXPECT_THAT(cli(verboseAfter).err, HasSubstr("[debug] Identified voltage range: J"));
}

// A test line acts on the exit status: 0 guaranteed or as asked, 1 no accuracy statement,
// 2 usage, 3 answered but not as required.
struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  // Compared exactly, so status 1 and status 3 cannot stand in for one another although both are
  // failures to a shell.
  int status;
  const char* err;  // a part of standard error
};
// Serves StatusCase as the overload above serves UsageCase: it names the row in a failure report.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public testing::TestWithParam<StatusCase> {};

// Leaves standard output unchecked and only shows it, with standard error, when the status is
// wrong. That lets plain and --json runs share one table.
TEST_P(ExitStatus, SaysWhetherTheAnswerIsAsRequired) {
  const Outcome r = cli(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr(GetParam().err));
}

// 50 Ω at 100001 Hz from the 10 Ω source permits 10 mV to 1 V; 1 kΩ at 1 kHz is guaranteed.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExitStatus,
    testing::Values(
        StatusCase{"CalcGuaranteedRequired",
                   {"calc", "-z", "1k", "-f", "1k", "--require", "guaranteed"},
                   0,
                   ""},
        StatusCase{"CalcLevelNotPermittedByDefault",
                   {"calc", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R"},
                   0,
                   ""},
        StatusCase{"CalcLevelNotPermittedRequired",
                   {"calc", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R",
                    "--require", "guaranteed"},
                   3,
                   ""},
        StatusCase{"CalcJsonRequired",
                   {"calc", "-z", "50", "-f", "100001", "--level", "1.5", "--source", "10R",
                    "--require", "guaranteed", "--json"},
                   3,
                   ""},
        StatusCase{"CalcNoStatementRequired",
                   {"calc", "-z", "1k", "-f", "1k", "--level", "20", "--require", "guaranteed"},
                   1,
                   "no accuracy statement"},
        StatusCase{"CalcRequireOnlyGuaranteed",
                   {"calc", "-z", "1k", "-f", "1k", "--require", "no_guarantee"},
                   2,
                   "--require"},
        StatusCase{
            "ComponentGuaranteedRequired",
            {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--require", "guaranteed"},
            0,
            ""},
        StatusCase{"ComponentLevelNotPermittedRequired",
                   {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--level", "5m",
                    "--require", "guaranteed", "--json"},
                   3,
                   ""},
        StatusCase{"ComponentNoStatementJsonRequired",
                   {"component", "-C", "100n", "-f", "1k", "-D", "0.001", "--level", "20",
                    "--require", "guaranteed", "--json"},
                   1,
                   ""},
        StatusCase{"CheckValid", {"check", "-z", "50", "-f", "100001", "--source", "10R"}, 0, ""},
        StatusCase{"CheckOutsideTheTables",
                   {"check", "-z", "1G", "-f", "1k", "--json"},
                   3,
                   "At the 100 \u03a9 source the impedance must lie from 100 m\u03a9 to below "
                   "100 M\u03a9."}),
    [](const auto& info) { return std::string(info.param.name); });

// This plain test can share the name ExitStatus with the parameterised fixture because the table's
// suite is registered as Commands/ExitStatus. GoogleTest does not allow two fixture classes in one
// suite.
TEST(ExitStatus, IsDocumentedInEveryHelp) {
  for (const char* command : {"calc", "component", "check", "budget", "grid"}) {
    const Outcome r = cli({command, "--help"});
    // Ties the entry for status 0 to the line right under the heading. The entry for status 3 is
    // sought separately, so the wording between them may change freely.
    EXPECT_THAT(r.out, HasSubstr("Exit status:\n  0  ")) << command;
    EXPECT_THAT(r.out, HasSubstr("  3  answered, but not as required")) << command;
  }
  EXPECT_THAT(cli({"calc", "--help"}).out, HasSubstr("--require"));
}

// One mistyped command line and the part of the message that should lead the user back to the
// right spelling.
struct SlipCase {
  const char* name;
  std::vector<std::string> args;
  const char* err;  // a part of standard error
};
void PrintTo(const SlipCase& c, std::ostream* os) { *os << c.name; }

class Slip : public testing::TestWithParam<SlipCase> {};

// Makes the same three checks as UsageErrors, since a slip is an ordinary usage error with a hint
// added: status 2, nothing on standard output, the reason on standard error.
TEST_P(Slip, IsAUsageErrorThatNamesWhatWasMeant) {
  const Outcome r = cli(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err, HasSubstr(GetParam().err));
}

// "calcc" has one letter too many and "compnoent" two neighbours swapped, so both get a
// suggestion; "frobnicate" is near no subcommand and gets the list instead. In "--toleranse=5" the
// message must name the option without its "=5". "10nf" and "1KHZ" differ from the suggested text
// in letter case alone.
INSTANTIATE_TEST_SUITE_P(
    Commands, Slip,
    testing::Values(
        SlipCase{"Subcommand",
                 {"calcc", "-z", "1k"},
                 R"(unknown subcommand "calcc"; did you mean "calc"?)"},
        SlipCase{"SwappedLetters", {"-v", "compnoent"}, R"(did you mean "component"?)"},
        SlipCase{"FarFromAny", {"frobnicate"}, "the subcommands are calc, reactance,"},
        SlipCase{"Option",
                 {"calc", "-z", "1k", "-f", "1k", "--levl", "1"},
                 R"(unknown option "--levl"; did you mean "--level"?)"},
        SlipCase{"OptionWithValue",
                 {"component", "-C", "1n", "-f", "1k", "--toleranse=5"},
                 R"(unknown option "--toleranse"; did you mean "--tolerance"?)"},
        SlipCase{"QuantityCase",
                 {"component", "-C", "10nf", "-f", "1k"},
                 R"(--capacitance: cannot read "10nf" as a number; did you mean "10nF"?)"},
        SlipCase{"FrequencyCase", {"calc", "-z", "1k", "-f", "1KHZ"}, R"(did you mean "1kHz"?)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the other side of the spelling check: a word that is not in the place of a subcommand
// must not be refused as a misspelt one. Status 0 is enough to show it, as a slip ends with 2.
TEST(Slip, AValueNamedLikeASubcommandIsNoSlip) {
  // The completion's shell and an option's value are not taken for subcommands.
  EXPECT_EQ(cli({"--completion", "bash"}).status, 0);
  EXPECT_EQ(cli({"range", "--designation", "10K"}).status, 0);
}

}  // namespace
