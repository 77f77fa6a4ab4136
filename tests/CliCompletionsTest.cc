// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; the shell completion scripts, run in their shells.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

// Runs `script` in bash after loading the completion script, and answers what it prints.
std::string inBash(const std::string& completion, const std::string& script) {
  const TempDir dir;
  const std::string file = dir.write("completion.bash", completion);
  const std::string commands = dir.write("run.sh", "source '" + file + "'\n" + script);
  const std::string out = dir.file("out");
  EXPECT_EQ(std::system(("bash --norc '" + commands + "' > '" + out + "' 2>&1").c_str()), 0);
  return readFile(out);
}

std::string completeInBash(const std::string& completion, const std::string& words, int cword) {
  return inBash(completion, "COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(cword) +
                                "; _lcr_accuracy_cli; echo \"${COMPREPLY[*]}\"\n");
}

TEST(Completions, BashCompletesSubcommandsOptionsAndChoices) {
  const Outcome script = cli({"--completion", "bash"});
  ASSERT_EQ(script.status, 0) << script.err;
  const std::string& c = script.out;
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli ca", 1), "calc\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli calc --ex", 2), "--explain\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli -v calc --speed ''", 4), "slow medium fast\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli batch --cs", 2), "--csv\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli calc -z ''", 3), "\n");  // a number: no guess
  EXPECT_THAT(completeInBash(c, "lcr-accuracy-cli batch /et", 2), HasSubstr("/etc"));
}

TEST(Completions, EveryShellKnowsEverySubcommand) {
  for (const char* shell : {"bash", "zsh", "fish"}) {
    const Outcome script = cli({"--completion", shell});
    ASSERT_EQ(script.status, 0) << shell;
    for (const char* sub : {"calc", "reactance", "limits", "evaluate", "check", "voltage-range",
                            "sweep-limits", "range", "batch", "component", "budget"}) {
      EXPECT_THAT(script.out, HasSubstr(sub)) << shell << " " << sub;
    }
    EXPECT_THAT(script.out, HasSubstr("PELKAR QUORIN")) << shell;
    EXPECT_THAT(script.out, testing::Not(HasSubstr("--completion"))) << shell;
  }
  EXPECT_EQ(cli({"--completion", "tcsh"}).status, 2);
}

TEST(Completions, ScriptsParseInTheirShells) {
  const TempDir dir;
  for (const auto& [shell, check] :
       {std::pair{"bash", "bash -n"}, std::pair{"zsh", "zsh -n"}, std::pair{"fish", "fish -n"}}) {
    const std::string program = std::string(check).substr(0, std::string(check).find(' '));
    if (std::system(("command -v " + program + " > /dev/null").c_str()) != 0) continue;
    const std::string file =
        dir.write(std::string("script.") + shell, cli({"--completion", shell}).out);
    EXPECT_EQ(std::system((std::string(check) + " '" + file + "'").c_str()), 0) << shell;
  }
}

}  // namespace
