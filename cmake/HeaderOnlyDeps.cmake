# The libraries of the cross-builds (Windows, WebAssembly), from the build machine's Debian
# headers, each header-only. Only their own folders are seen (through links in the build
# directory): /usr/include itself holds the build machine's C library, which must never reach
# the other compilers. fast_float: the number reader's road where libc++ lacks from_chars.
set(lcr_host_headers ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${lcr_host_headers})
foreach(folder fmt spdlog CLI nlohmann boost fast_float)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${lcr_host_headers}/${folder} SYMBOLIC)
endforeach()

function(lcr_header_only target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${lcr_host_headers}
                                             INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
endfunction()
lcr_header_only(fmt::fmt FMT_HEADER_ONLY=1)
lcr_header_only(spdlog::spdlog SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
lcr_header_only(nlohmann_json::nlohmann_json)
# CLI11's file checks by stat(), which reads names in the process's code page (UTF-8 by the
# tool's manifest), not by std::filesystem, whose narrow names are not UTF-8 with mingw.
lcr_header_only(CLI11::CLI11 CLI11_HAS_FILESYSTEM=0)
lcr_header_only(Boost::headers)
