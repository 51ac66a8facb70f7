# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads flavour), run under
# wine. Debian has no Qt for mingw, so this configure builds only the Win32 host, its tests and
# the stand-in engine (ZD_WIN32_HOST_ONLY):
#
#   cmake -S . -B build/mingw -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
#   cmake --build build/mingw
#   xvfb-run -a -s "-screen 0 2560x1600x24" ctest --test-dir build/mingw

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZD_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${ZD_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${ZD_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${ZD_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${ZD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the programs it built through wine.
find_program(ZD_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZD_WINE})

set(ZD_WIN32_HOST_ONLY ON CACHE BOOL "Build only the Win32 host, its tests and the stand-in engine" FORCE)
