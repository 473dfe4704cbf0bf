# CMake toolchain for Windows x86_64 with Debian's MinGW-w64 cross compiler
# (the posix thread model, which std::thread needs). The Windows libraries
# that scripts/windows.sh builds live in QUENDAR_WIN_PREFIX (by default the
# prefix under /var/cache/quendar-windows); it is searched before the
# compiler's own folder, and nothing is ever taken from the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENDAR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENDAR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENDAR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENDAR_MINGW_TRIPLET}-windres)

if(NOT QUENDAR_WIN_PREFIX)
    if(DEFINED ENV{QUENDAR_WIN_PREFIX})
        set(QUENDAR_WIN_PREFIX "$ENV{QUENDAR_WIN_PREFIX}")
    elseif(DEFINED ENV{QUENDAR_WIN_CACHE})
        set(QUENDAR_WIN_PREFIX "$ENV{QUENDAR_WIN_CACHE}/prefix")
    else()
        set(QUENDAR_WIN_PREFIX /var/cache/quendar-windows/prefix)
    endif()
endif()
# Passed on to the checks that try_compile runs.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENDAR_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${QUENDAR_WIN_PREFIX} /usr/${QUENDAR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows .pc files: the prefix's and zlib's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${QUENDAR_WIN_PREFIX}/lib/pkgconfig:/usr/${QUENDAR_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
