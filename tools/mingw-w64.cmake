# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Debian's mingw libraries, then the ones tools/win-deps.sh builds from Debian's sources.
# REALPATH: a worktree may share the cache through a link, and wx-config names the real folder.
get_filename_component(QZ_WIN_DEPS_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../build/win-deps/prefix REALPATH)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QZ_WIN_DEPS_PREFIX})
set(wxWidgets_CONFIG_EXECUTABLE ${QZ_WIN_DEPS_PREFIX}/bin/wx-config CACHE FILEPATH "wx-config of the mingw wxWidgets")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
