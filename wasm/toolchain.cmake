# Debian's emscripten, with what its link step needs: its JavaScript tools (acorn and the like)
# come from Debian's own Node.js module folder, which they find only through NODE_PATH. The
# prebuilt cache stays where the package put it (EM_CACHE untouched).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

find_path(LCR_NODE_MODULES acorn PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${LCR_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${LCR_NODE_MODULES})
