# Cross-build of the updater for 64-bit Windows: the marker's MinGW-w64
# toolchain, with the libraries that scripts/windows-deps.sh builds from
# Debian's sources (Qt, libcurl, libsodium, zstd, libcrypto) found in its
# cache. WINDOWS_DEPS_PREFIX names another prefix.
include(${CMAKE_CURRENT_LIST_DIR}/../../marker/cmake/mingw-w64-x86_64.cmake)

if(NOT WINDOWS_DEPS_PREFIX)
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows-deps.sh --print-prefix
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${why}")
  endif()
  set(WINDOWS_DEPS_PREFIX ${prefix} CACHE PATH "The Windows libraries built by scripts/windows-deps.sh")
endif()
# try_compile projects get the prefix instead of asking the script again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WINDOWS_DEPS_PREFIX)

list(APPEND CMAKE_FIND_ROOT_PATH ${WINDOWS_DEPS_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${WINDOWS_DEPS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
