# Tests of the web-view host and the program; included from host/CMakeLists.txt, which the root
# adds before tests/, so this file finds GoogleTest itself.
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()

set(LCR_HOST_TESTS ${PROJECT_SOURCE_DIR}/tests)

add_executable(host_tests
  ${LCR_HOST_TESTS}/HostTest.cc
  ${LCR_HOST_TESTS}/HostBridgeTest.cc
  ${LCR_HOST_TESTS}/HostBrowserTest.cc
  ${LCR_HOST_TESTS}/HostFilesTest.cc
  ${LCR_HOST_TESTS}/HostTokenTest.cc
  ${LCR_HOST_TESTS}/HostWebKitGtkTest.cc
)
target_include_directories(host_tests PRIVATE ${PROJECT_SOURCE_DIR}/host/src)
target_link_libraries(host_tests PRIVATE host PkgConfig::HTTPLIB GTest::gtest_main GTest::gmock)
gtest_discover_tests(host_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)

add_executable(page_bridge_tests ${LCR_HOST_TESTS}/PageBridgeTest.cc)
target_include_directories(page_bridge_tests PRIVATE ${PROJECT_SOURCE_DIR}/host/src)
target_link_libraries(page_bridge_tests
  PRIVATE app_bridge PkgConfig::HTTPLIB GTest::gtest_main GTest::gmock)
gtest_discover_tests(page_bridge_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)

# The real program: refusals and the browser back-end, the page in Chromium, then the window on a
# private X server.
add_test(NAME program_smoke
  COMMAND ${LCR_HOST_TESTS}/smoke/program-smoke $<TARGET_FILE:lcr-accuracy>
          ${LCR_HOST_TESTS}/smoke/page)
set_tests_properties(program_smoke PROPERTIES TIMEOUT 60)
add_test(NAME browser_smoke
  COMMAND ${LCR_HOST_TESTS}/smoke/browser-smoke $<TARGET_FILE:lcr-accuracy>
          ${LCR_HOST_TESTS}/smoke/page)
set_tests_properties(browser_smoke PROPERTIES TIMEOUT 90)
add_test(NAME window_smoke
  COMMAND ${LCR_HOST_TESTS}/smoke/window-smoke $<TARGET_FILE:lcr-accuracy>
          ${LCR_HOST_TESTS}/smoke/page ${PROJECT_BINARY_DIR}/artifacts/window-smoke)
set_tests_properties(window_smoke PROPERTIES TIMEOUT 120)
if(LCR_SANITIZE)
  set_tests_properties(window_smoke PROPERTIES
    ENVIRONMENT LSAN_OPTIONS=suppressions=${LCR_HOST_TESTS}/smoke/lsan-desktop.supp:print_suppressions=0)
endif()
