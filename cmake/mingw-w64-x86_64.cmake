# Cross build for 64-bit Windows on Debian with MinGW-w64 (posix threads, so std::thread works).
#
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKINLOOM_QT_MINGW=/path/to/qt-mingw/qt \
#         -DKINLOOM_SQLITE_AMALGAMATION=/path/to/folder/with/sqlite3.c
#
# KINLOOM_QT_MINGW is a Qt 6 built for x86_64 Windows with the same compiler; the host's moc,
# rcc and uic of the same Qt version come from QT_HOST_PATH (Debian's qt6-base-dev-tools).
# Test programs run under Wine through CMAKE_CROSSCOMPILING_EMULATOR, which the project sets
# (cmake/WindowsBuild.cmake) once it knows its build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Toolchain files are read again for every try_compile; these variables must reach them too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KINLOOM_QT_MINGW)
if(NOT KINLOOM_QT_MINGW AND DEFINED ENV{KINLOOM_QT_MINGW})
  set(KINLOOM_QT_MINGW "$ENV{KINLOOM_QT_MINGW}")
endif()
if(NOT KINLOOM_QT_MINGW)
  message(FATAL_ERROR "Set KINLOOM_QT_MINGW to the folder of a Qt 6 built for MinGW-w64 x86_64")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${KINLOOM_QT_MINGW}")
list(PREPEND CMAKE_PREFIX_PATH "${KINLOOM_QT_MINGW}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt with moc, rcc and uic of the same version")
endif()
