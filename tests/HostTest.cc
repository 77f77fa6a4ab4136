// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "host/Host.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Records what start() hands it.
class RecordingBackend final : public Backend {
 public:
  // Copies the fields because the window is only a reference here. The 7 is arbitrary but distinct
  // from 0 and 1, so the test can see that start() passes this result on.
  int run(const Window& window, bool debug) override {
    page = window.settings.page;
    title = window.settings.title;
    operations = window.script.operations;
    this->debug = debug;
    return 7;
  }
  fs::path page;
  std::string title;
  std::vector<std::string> operations;
  bool debug = false;
};

TEST(ProgramFolderTest, IsTheFolderOfThisExecutable) {
  // Ties the test to the name of its own executable, which must remain host_tests.
  EXPECT_TRUE(fs::is_regular_file(programFolder() / "host_tests"));
}

TEST(HostTest, ResolvesThePageAgainstTheProgramFolder) {
  // Lies inside the program folder because a relative page path is resolved from there.
  const fs::path folder = programFolder() / ("page-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "index.html") << "<!doctype html>";

  Host host;
  // filename() drops the parent folders, leaving a relative path such as page-1234/index.html. The
  // handler may be null, as nothing calls it.
  host.createWindow({.title = "Calculator", .page = folder.filename() / "index.html"},
                    {.operations = {"calculation"}, .handler = nullptr});
  RecordingBackend backend;
  EXPECT_EQ(host.start(backend, true), 7);
  EXPECT_EQ(backend.page, folder / "index.html");
  EXPECT_EQ(backend.title, "Calculator");
  EXPECT_THAT(backend.operations, testing::ElementsAre("calculation"));
  EXPECT_TRUE(backend.debug);
  fs::remove_all(folder);
}

TEST(HostTest, RefusesAMissingPage) {
  Host host;
  try {
    WindowSettings settings;
    settings.page = "no/such/index.html";
    // The check belongs to createWindow, so a missing page is reported before any backend is
    // involved.
    host.createWindow(settings, {});
    FAIL() << "no StartError";
  } catch (const StartError& e) {
    EXPECT_EQ(std::string(e.what()), "the calculator page is missing: " +
                                         (programFolder() / "no/such/index.html").string());
  }
}

TEST(HostTest, StartNeedsAWindow) {
  Host host;
  RecordingBackend backend;
  try {
    // Must throw before reaching the backend, which has no window to show.
    host.start(backend, false);
    FAIL() << "no StartError";
  } catch (const StartError& e) {
    EXPECT_STREQ(e.what(), "no window was created");
  }
}

}  // namespace
}  // namespace host
