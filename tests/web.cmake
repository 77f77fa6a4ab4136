# Tests of the calculator page, included from web/CMakeLists.txt.
set(web_vitest ${LCR_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/node_modules/vitest/vitest.mjs run)

add_test(NAME web_unit COMMAND ${web_vitest} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})

# End to end in Chromium against the real program; not under the sanitizers, where the program
# is slow to start and Chromium is no part of what they check.
if(TARGET lcr-accuracy AND NOT LCR_SANITIZE)
  add_test(NAME web_e2e COMMAND ${web_vitest} -c vitest.e2e.config.ts
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(web_e2e PROPERTIES
    ENVIRONMENT "LCR_PROGRAM=$<TARGET_FILE:lcr-accuracy>;LCR_SCREENSHOTS=${CMAKE_CURRENT_BINARY_DIR}/screenshots"
    TIMEOUT 300
    RUN_SERIAL TRUE)
endif()
