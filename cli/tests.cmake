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

lcr_add_test(cli_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/CsvTest.cc
    ${PROJECT_SOURCE_DIR}/tests/JsonLinesTest.cc
    ${PROJECT_SOURCE_DIR}/tests/JsonTextTest.cc
    ${PROJECT_SOURCE_DIR}/tests/LineReaderTest.cc
    ${PROJECT_SOURCE_DIR}/tests/OperationsTest.cc
    ${PROJECT_SOURCE_DIR}/tests/PipelineTest.cc
    ${PROJECT_SOURCE_DIR}/tests/QuantityTest.cc
  LIBS lcr_cli)

# Runs the built tool as a separate process.
lcr_add_test(cli_process_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/CliTest.cc LIBS nlohmann_json::nlohmann_json)
target_compile_definitions(cli_process_tests PRIVATE LCR_CLI_PATH="$<TARGET_FILE:lcr-accuracy-cli>")
add_dependencies(cli_process_tests lcr-accuracy-cli)
