# Tests of the update procedure: the manifest name check on its own, and the
# whole update end to end against the test FTP server. Included by this
# folder's CMakeLists.txt after engine_tests.cmake (which provides the FTP
# server fixture and the version fixtures); UPDATER_CORE_TARGET names the
# library holding the window class.

set(PROCEDURE_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_executable(manifestname_test ${PROCEDURE_TESTS_DIR}/manifestname_test.cpp)
target_link_libraries(manifestname_test PRIVATE ${UPDATER_CORE_TARGET} Qt5::Test)
add_test(NAME manifestname COMMAND manifestname_test)

# The test program also plays the updater: each case copies it into an
# application folder and runs it there with --run-window.
add_executable(updateprocedure_test ${PROCEDURE_TESTS_DIR}/updateprocedure_test.cpp
               ${PROCEDURE_TESTS_DIR}/updatesandbox.cpp ${PROCEDURE_TESTS_DIR}/updatewindowrunner.cpp)
target_compile_definitions(updateprocedure_test PRIVATE VERSION_FIXTURES_DIR="${VERSION_FIXTURES_DIR}")
target_link_libraries(updateprocedure_test PRIVATE ${UPDATER_CORE_TARGET} ftpserverfixture Qt5::Test)
add_dependencies(updateprocedure_test versionfixtures)
add_test(NAME updateprocedure COMMAND updateprocedure_test)
set_tests_properties(updateprocedure PROPERTIES TIMEOUT 600
  ENVIRONMENT "XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime")
