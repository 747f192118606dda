# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers, the POSIX thread model (std::thread
# needs it). The programs are linked statically so that Wine, or a bare Windows, runs them without the
# compiler's DLLs beside them; CMAKE_CROSSCOMPILING_EMULATOR lets ctest start them through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Unicode: the wide calls are the only ones used, and the W-less names resolve to them.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

find_program(
  ZELTORAV_WINE
  NAMES wine64 wine
  PATHS /usr/lib/wine
  NO_CMAKE_FIND_ROOT_PATH)
if(ZELTORAV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELTORAV_WINE})
endif()
