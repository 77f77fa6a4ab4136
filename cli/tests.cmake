# Tests of the model's library operations and of the command-line tool. Runs deferred, at the end
# of the top directory, so that the test helper of tests/ and GoogleTest are there.
lcr_add_test(calcmod_library_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/DesignationsTest.cc
    ${PROJECT_SOURCE_DIR}/tests/EvaluationTest.cc
    ${PROJECT_SOURCE_DIR}/tests/SweepTest.cc
    ${PROJECT_SOURCE_DIR}/tests/VoltageTest.cc
  LIBS calcmod)
target_include_directories(calcmod_library_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
