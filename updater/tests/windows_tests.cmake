# The Windows build's tests: the same test programs, run through Wine (the
# toolchain's emulator) inside the session scripts/lib/session.sh
# updater-windows, which starts the test servers for them
# (serverbroker.py). Included by this folder's CMakeLists.txt instead of its
# Linux environment.

# Not in the Windows build, each for its reason:
#   startup               reads the real window back through X11
#   powercut, diskfull    a FUSE file system and memory volumes mounted on
#                         Linux
#   largefile             reads its peak memory from /proc; 5 GiB through
#                         Wine would take most of the lane's time
#   filehelpers           makes files immutable through a Linux ioctl
#   minisign              checks the verifier against the minisign program,
#                         a Linux one here (its Debian source is not
#                         reachable for a Windows build)
#   programversion(_windows)  the Linux reader under sanitizers; Windows's
#                         reader is tested under Wine by the Linux lane
#   selfreplacescript_windows, manifestreader_fuzz  Linux-side drivers of
#                         Wine and of clang's libFuzzer

# The DLLs: the libraries of scripts/windows-deps.sh and the MinGW runtime,
# found through WINEPATH; Qt's plugins through QT_PLUGIN_PATH.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE mingw_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE mingw_threads OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(mingw_runtime ${mingw_runtime} DIRECTORY)
get_filename_component(mingw_threads ${mingw_threads} DIRECTORY)
set(UPDATER_WINEPATH "Z:${WINDOWS_DEPS_PREFIX}/bin\\;Z:${mingw_runtime}\\;Z:${mingw_threads}")

get_directory_property(updater_tests TESTS)
# The test programs run on Qt's windows platform, on the session's display
# (Wine hands no QT_ variables to Windows programs: the session's
# windows-session.reg sets what they need).
set_property(TEST ${updater_tests} APPEND PROPERTY ENVIRONMENT "WINEPATH=${UPDATER_WINEPATH}")
