# The desktop program, with the page's web/dist beside the executable (see LCR_PAGE_DIR).
find_package(CLI11 REQUIRED)

add_library(app_bridge STATIC ${PROJECT_SOURCE_DIR}/app/src/PageBridge.cc)
target_include_directories(app_bridge PUBLIC ${PROJECT_SOURCE_DIR}/app/src)
target_link_libraries(app_bridge PUBLIC app_service host)

add_executable(lcr-accuracy ${PROJECT_SOURCE_DIR}/app/src/main.cc)
target_link_libraries(lcr-accuracy PRIVATE app_bridge host CLI11::CLI11 fmt::fmt spdlog::spdlog)
target_compile_definitions(lcr-accuracy PRIVATE LCR_VERSION="${PROJECT_VERSION}")
set_target_properties(lcr-accuracy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LCR_PROGRAM_DIR})
if(LCR_BUILD_PAGE)
  add_dependencies(lcr-accuracy web_page)
endif()

# <prefix>/lib/lcr-accuracy holds the program and its page; bin/ has a link to it.
set(LCR_INSTALL_DIR lib/lcr-accuracy)
install(TARGETS lcr-accuracy RUNTIME DESTINATION ${LCR_INSTALL_DIR})
if(LCR_BUILD_PAGE)
  # Source maps only help a developer's inspector; the installed page does without them.
  install(DIRECTORY ${LCR_PAGE_DIR} DESTINATION ${LCR_INSTALL_DIR}/web PATTERN "*.map" EXCLUDE)
endif()
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${LCR_INSTALL_DIR}/lcr-accuracy \"\${bin}/lcr-accuracy\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/lcr-accuracy -> ../${LCR_INSTALL_DIR}/lcr-accuracy\")
")
# The desktop entry, icons, man pages and the Debian package: packaging/.
