# Cross-build for 32-bit Windows with Debian's MinGW-w64, run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The POSIX-thread variant: GoogleTest needs std::mutex, which the Win32-thread one lacks.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# pugixml, TagLib and utf8proc, static, built from Debian's sources by scripts/windows-libraries
# into the same folder it prints with --print-prefix; MinGW's own headers and libraries (zlib too).
if(DEFINED ENV{VANTORY_WINDOWS_LIBRARIES})
  set(VANTORY_WINDOWS_LIBRARIES "$ENV{VANTORY_WINDOWS_LIBRARIES}/prefix")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(VANTORY_WINDOWS_LIBRARIES "$ENV{XDG_CACHE_HOME}/vantory/windows-i686/prefix")
else()
  set(VANTORY_WINDOWS_LIBRARIES "$ENV{HOME}/.cache/vantory/windows-i686/prefix")
endif()
set(CMAKE_FIND_ROOT_PATH ${VANTORY_WINDOWS_LIBRARIES} /usr/i686-w64-mingw32)
set(ENV{PKG_CONFIG_LIBDIR} "${VANTORY_WINDOWS_LIBRARIES}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLL at load time: libgcc, libstdc++ and winpthread are linked in, so the
# built programs and libraries import only Windows' own DLLs (KERNEL32, msvcrt) and ours.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Windows programs of the build run under wine, in a prefix of the build's own (made on first
# use; a new build folder gets a fresh one).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run --prefix=${CMAKE_BINARY_DIR}/wine-prefix)
