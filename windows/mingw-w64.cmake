# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which std::thread and Qt's threads need), for Qt's own
# build (scripts/windows-qt) and for the program's.
#   cmake -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BRISKLET_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRISKLET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRISKLET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRISKLET_MINGW_TRIPLE}-windres)

# Libraries, headers and CMake packages only from the Windows side (the
# compiler's own folder and the prefixes given in CMAKE_PREFIX_PATH, such as
# the Windows Qt); programs run during the build are the machine's own.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BRISKLET_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
