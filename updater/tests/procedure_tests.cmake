# Tests of the update procedure: the manifest name check on its own, and the
# whole update end to end against the test FTP server. Included after
# engine_tests.cmake, which provides the FTP server fixture and the version
# fixtures.

updater_test(manifestname manifestname_test.cpp)

# The test program also plays the updater: each case copies it into an
# application folder and runs the window there with --run-window.
updater_test(updateprocedure updateprocedure_test.cpp updatesandbox.cpp updatewindowrunner.cpp releasefiles.cpp
             RESOURCES LIBRARIES releaseservers updatertestsupport)
target_compile_definitions(updateprocedure_test PRIVATE VERSION_FIXTURES_DIR="${UPDATER_HOST_DRIVE}${VERSION_FIXTURES_DIR}")
add_dependencies(updateprocedure_test versionfixtures)
set_tests_properties(updateprocedure PROPERTIES TIMEOUT 600)
if(WIN32)
  # Roots of the machine's certificate store and the user's proxy
  # settings, set for a case.
  target_sources(updateprocedure_test PRIVATE machineroot.cpp windowsproxysettings.cpp)
  target_link_libraries(updateprocedure_test PRIVATE crypt32)
endif()

# Signed manifests, verified files and all-or-nothing installation, end to end.
updater_test(updatetrust updatetrust_test.cpp updatesandbox.cpp updatewindowrunner.cpp
             RESOURCES LIBRARIES releaseservers updatertestsupport testsigner)
set_tests_properties(updatetrust PROPERTIES TIMEOUT 600)

# Installations killed at random moments; the program is its own installer.
# The steps are seen through inotify on Linux, by looking at the folder
# elsewhere.
if(WIN32)
  set(step_watch pollingstepwatch.cpp)
else()
  set(step_watch inotifystepwatch.cpp)
endif()
updater_test(installkill installkill_test.cpp stepwatch.cpp ${step_watch} updatesandbox.cpp releasefiles.cpp
             LIBRARIES releaseservers)

# Linux only: FUSE and memory volumes (updater/tests/windows_tests.cmake).
if(NOT WIN32)
  # The power-cut file system: a pass-through FUSE file system that forgets
  # what was not made durable (tests/powercut/powercutfs.cpp).
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FUSE3 REQUIRED IMPORTED_TARGET fuse3)
  add_executable(powercutfs ${CMAKE_CURRENT_SOURCE_DIR}/powercut/powercutfs.cpp)
  target_link_libraries(powercutfs PRIVATE PkgConfig::FUSE3)
  add_library(powercutmount STATIC ${CMAKE_CURRENT_SOURCE_DIR}/powercut/powercutmount.cpp)
  target_include_directories(powercutmount PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/powercut)
  target_compile_definitions(powercutmount PRIVATE POWERCUTFS="$<TARGET_FILE:powercutfs>")
  target_link_libraries(powercutmount PUBLIC Qt5::Core)
  add_dependencies(powercutmount powercutfs)

  # A full disk, on a small memory volume and on powercutfs filling up.
  updater_test(diskfull diskfull_test.cpp updatesandbox.cpp updatewindowrunner.cpp
               RESOURCES LIBRARIES releaseservers updatertestsupport powercutmount)

  # Power cuts at seeded changes of updates, self-replacements and recoveries.
  updater_test(powercut powercut_test.cpp updatesandbox.cpp releasefiles.cpp LIBRARIES releaseservers powercutmount)
endif()
