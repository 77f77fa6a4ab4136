// SPDX-License-Identifier: MIT
// Runs the built lcr-accuracy-cli as a separate process, as a script would: arguments, standard
// input, environment and limits in; exit status, standard output and standard error out.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace tool {

struct Outcome {
  int status;  // the exit status; -1 when the tool did not exit
  std::string out;
  std::string err;
  int signal = 0;  // the signal that ended the tool; 0 when it exited
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Resource limits for the tool's process, in bytes; 0 leaves the limit as inherited.
struct Limits {
  rlim_t addressSpace = 0;
  rlim_t stack = 0;
};

// The tool with `args`, `input` on standard input, `env` added to the environment and under
// `limits`. SPDLOG_LEVEL is not passed on, so that what the tool logs is its own default.
inline Outcome run(std::vector<std::string> args, const std::string& input = "",
                   const std::vector<std::string>& env = {}, Limits limits = {}) {
  char pattern[] = "/tmp/lcr-cli-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return {-1, "", "cannot make a temporary directory", 0};
  const std::string dir = made;
  const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
  std::ofstream(in, std::ios::binary) << input;
  args.insert(args.begin(), LCR_CLI_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("SPDLOG_LEVEL=")) environment.emplace_back(*e);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Everything the child needs is built before the fork: it only opens, limits and execs.
  const pid_t pid = fork();
  if (pid == 0) {
    const int fds[] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_CREAT, 0600),
                       open(err.c_str(), O_WRONLY | O_CREAT, 0600)};
    for (int i = 0; i < 3; ++i) dup2(fds[i], i);
    if (limits.stack != 0) {
      const rlimit stack{limits.stack, limits.stack};
      setrlimit(RLIMIT_STACK, &stack);
    }
    if (limits.addressSpace != 0) {
      const rlimit space{limits.addressSpace, limits.addressSpace};
      setrlimit(RLIMIT_AS, &space);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Outcome o{-1, "", "cannot start the tool", 0};
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    o = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err),
         WIFSIGNALED(status) ? WTERMSIG(status) : 0};
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return o;
}

}  // namespace tool
