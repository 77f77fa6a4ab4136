// SPDX-License-Identifier: MIT
// Runs the built lcr-accuracy-cli as a script would: arguments, standard input, exit status,
// and what lands on standard output and on standard error. Shared by the tests of each command.
#pragma once

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace clitest {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

using tool::Outcome;
using tool::readFile;

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/lcr-cli-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
  }

 private:
  std::string path_;
};

// Runs the tool with `args`, `input` on standard input and `env` added to the environment.
inline Outcome cli(std::vector<std::string> args, const std::string& input = "",
                   const std::vector<std::string>& env = {}) {
  return tool::run(std::move(args), input, env);
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline constexpr const char* kWorkedExample[] = {
    "calc",   "-z",      "500", "-f",     "10k",     "--level",       "0.5", "--speed",
    "medium", "--cable", "1m",  "--bias", "Voltage", "--temperature", "35"};

inline std::vector<std::string> workedExample(std::vector<std::string> extra = {}) {
  std::vector<std::string> args(std::begin(kWorkedExample), std::end(kWorkedExample));
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace clitest
