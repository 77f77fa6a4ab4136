// SPDX-License-Identifier: MIT
// The built tool run as a script would run it; the shell completion scripts, run in their shells.
#include "CliTestSupport.h"

namespace {

using namespace clitest;

// Runs `script` in bash after loading the completion script, and answers what it prints.
std::string inBash(const std::string& completion, const std::string& script) {
  // The directory has to outlive the run: both scripts and the captured output lie in it until
  // readFile has returned.
  const TempDir dir;
  const std::string file = dir.write("completion.bash", completion);
  const std::string commands = dir.write("run.sh", "source '" + file + "'\n" + script);
  const std::string out = dir.file("out");
  // Standard error goes into the same file, so a complaint from the shell spoils the comparison in
  // the caller instead of passing unseen. The status checked is that of the last command in the
  // script.
  EXPECT_EQ(std::system(("bash --norc '" + commands + "' > '" + out + "' 2>&1").c_str()), 0);
  return readFile(out);
}

// `words` is pasted in as bash source, so '' stands for an empty word still to be completed.
// `cword` counts from 0, where 0 is the command itself. The candidates come back on one line with
// spaces between them, and none at all gives a bare newline.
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
  // The option before the subcommand shifts the words: calc is word 2 and the empty word after
  // --speed is word 4.
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli -v calc --speed ''", 4), "slow medium fast\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli batch --cs", 2), "--csv\n");
  EXPECT_EQ(completeInBash(c, "lcr-accuracy-cli calc -z ''", 3), "\n");  // a number: no guess
  // Other names may begin with /et on this machine, so the test asks only that /etc is among the
  // candidates.
  EXPECT_THAT(completeInBash(c, "lcr-accuracy-cli batch /et", 2), HasSubstr("/etc"));
}

// As the package installs it: bash-completion finds the script by the command's name in
// share/bash-completion/completions and loads it on the first completion.
TEST(Completions, BashCompletionLoadsTheInstalledScript) {
  constexpr const char* kLoader = "/usr/share/bash-completion/bash_completion";
  if (std::system((std::string("test -r ") + kLoader).c_str()) != 0) {
    GTEST_SKIP() << "bash-completion is not installed";
  }
  const TempDir dir;
  ASSERT_EQ(
      std::system(("mkdir -p '" + dir.file("share/bash-completion/completions") + "'").c_str()), 0);
  dir.write("share/bash-completion/completions/lcr-accuracy-cli",
            cli({"--completion", "bash"}).out);
  // The script loads the completion through the loader, asks `complete -p` which function was
  // registered, takes the name after -F with sed and runs it. The function's name is thus found,
  // not assumed, and "sch" must complete to "schema".
  const std::string script =
      dir.write("run.sh", "XDG_DATA_DIRS='" + dir.file("share") + "'\nsource " + kLoader +
                              "\n_completion_loader lcr-accuracy-cli\n"
                              "COMP_WORDS=(lcr-accuracy-cli sch); COMP_CWORD=1\n"
                              "$(complete -p lcr-accuracy-cli | sed 's/.*-F \\([^ ]*\\).*/\\1/')\n"
                              "echo \"${COMPREPLY[*]}\"\n");
  const std::string out = dir.file("out");
  EXPECT_EQ(std::system(("bash --norc '" + script + "' > '" + out + "' 2>&1").c_str()), 0);
  EXPECT_EQ(readFile(out), "schema\n");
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
    // The option that prints these scripts is not itself offered by them.
    EXPECT_THAT(script.out, testing::Not(HasSubstr("--completion"))) << shell;
  }
  // An unknown shell is a usage error.
  EXPECT_EQ(cli({"--completion", "tcsh"}).status, 2);
}

TEST(Completions, ScriptsParseInTheirShells) {
  const TempDir dir;
  for (const auto& [shell, check] :
       {std::pair{"bash", "bash -n"}, std::pair{"zsh", "zsh -n"}, std::pair{"fish", "fish -n"}}) {
    // The text up to the first space is the program: "zsh -n" gives "zsh". A shell that is not
    // installed is passed over by the next line.
    const std::string program = std::string(check).substr(0, std::string(check).find(' '));
    if (std::system(("command -v " + program + " > /dev/null").c_str()) != 0) continue;
    const std::string file =
        dir.write(std::string("script.") + shell, cli({"--completion", shell}).out);
    // With -n the shells parse the script without running it.
    EXPECT_EQ(std::system((std::string(check) + " '" + file + "'").c_str()), 0) << shell;
  }
}

}  // namespace
