// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/Host.h"

namespace host {
namespace {

// The window itself is tested by tests/smoke/window-smoke under Xvfb.
TEST(WebKitGtkBackendTest, WithoutADisplaySaysSoAndSuggestsTheBrowser) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  try {
    loadWebKitGtkBackend();
    FAIL() << "no StartError";
  } catch (const StartError& e) {
    EXPECT_STREQ(e.what(), "no display to open a window on; start with --backend browser instead");
  }
}

}  // namespace
}  // namespace host
