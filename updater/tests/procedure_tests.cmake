# Tests of the update procedure: the manifest name check on its own, and the
# whole update end to end against the test FTP server. Included after
# engine_tests.cmake, which provides the FTP server fixture and the version
# fixtures.

updater_test(manifestname manifestname_test.cpp)

# The test program also plays the updater: each case copies it into an
# application folder and runs the window there with --run-window.
updater_test(updateprocedure updateprocedure_test.cpp updatesandbox.cpp updatewindowrunner.cpp
             RESOURCES LIBRARIES releaseservers updatertestsupport)
target_compile_definitions(updateprocedure_test PRIVATE VERSION_FIXTURES_DIR="${UPDATER_HOST_DRIVE}${VERSION_FIXTURES_DIR}")
add_dependencies(updateprocedure_test versionfixtures)
set_tests_properties(updateprocedure PROPERTIES TIMEOUT 600)

# Signed manifests, verified files and all-or-nothing installation, end to end.
updater_test(updatetrust updatetrust_test.cpp updatesandbox.cpp updatewindowrunner.cpp
             RESOURCES LIBRARIES releaseservers updatertestsupport testsigner)
set_tests_properties(updatetrust PROPERTIES TIMEOUT 600)

# Installations killed at random moments; the program is its own installer.
if(NOT WIN32)
  updater_test(installkill installkill_test.cpp updatesandbox.cpp LIBRARIES releaseservers)
endif()
