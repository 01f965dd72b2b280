# Cross-compiles the host for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which
# std::thread and std::mutex need). Use a build folder of its own:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=host/cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CBT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CBT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CBT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CBT_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${CBT_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${CBT_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${CBT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables carry the compiler's runtime inside them: a school computer has no mingw DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under wine on the build machine.
find_program(CBT_WINE NAMES wine wine64)
if(CBT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CBT_WINE})
endif()
