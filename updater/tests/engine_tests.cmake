# Tests of the blocking download, the folder helpers and the product-version
# reader. Included by this folder's CMakeLists.txt; UPDATER_CORE_TARGET names
# the library holding the window class.

set(ENGINE_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(UPDATER_SOURCE_DIR ${ENGINE_TESTS_DIR}/..)

# The test FTP server, vsftpd, the test web server (HTTP and HTTPS) and the test
# proxies as child processes; shared with the end-to-end tests.
add_library(releaseservers STATIC ${ENGINE_TESTS_DIR}/serverprocess.cpp ${ENGINE_TESTS_DIR}/ftpserverfixture.cpp
            ${ENGINE_TESTS_DIR}/webserverfixture.cpp ${ENGINE_TESTS_DIR}/proxyserverfixture.cpp
            ${ENGINE_TESTS_DIR}/vsftpdserverfixture.cpp)
if(WIN32)
  # Started by tests/serverbroker.py, reached over a local connection.
  target_sources(releaseservers PRIVATE ${ENGINE_TESTS_DIR}/win32serverprocess.cpp)
  target_link_libraries(releaseservers PUBLIC Qt5::Network ws2_32)
else()
  target_sources(releaseservers PRIVATE ${ENGINE_TESTS_DIR}/unixserverprocess.cpp)
endif()
target_include_directories(releaseservers PUBLIC ${ENGINE_TESTS_DIR})
target_compile_definitions(releaseservers PRIVATE FTPSERVER_SCRIPT="${UPDATER_HOST_DRIVE}${ENGINE_TESTS_DIR}/ftpserver.py"
                           WEBSERVER_SCRIPT="${UPDATER_HOST_DRIVE}${ENGINE_TESTS_DIR}/webserver.py"
                           PROXYSERVER_SCRIPT="${UPDATER_HOST_DRIVE}${ENGINE_TESTS_DIR}/proxyserver.py"
                           VSFTPDSERVER_SCRIPT="${UPDATER_HOST_DRIVE}${ENGINE_TESTS_DIR}/vsftpdserver.py")
target_link_libraries(releaseservers PUBLIC Qt5::Core)

# Program files with and without version resources, built with the MinGW
# resource compiler, and the Windows-side query program.
find_program(MINGW_WINDRES x86_64-w64-mingw32-windres REQUIRED)
find_program(MINGW_GCC x86_64-w64-mingw32-gcc-posix REQUIRED)
find_program(MINGW_GXX x86_64-w64-mingw32-g++-posix REQUIRED)
set(VERSION_FIXTURES_DIR ${CMAKE_CURRENT_BINARY_DIR}/versionfixtures)
set(fixture_sources ${ENGINE_TESTS_DIR}/versionfixtures)
file(MAKE_DIRECTORY ${VERSION_FIXTURES_DIR})
set(fixture_outputs)
foreach(name chinese english-only english-then-chinese chinese-without-productversion
             chinese-text uppercase-keys empty-productversion repair-2.10.0 repair-2.9.0)
  add_custom_command(
    OUTPUT ${VERSION_FIXTURES_DIR}/${name}.exe
    COMMAND ${MINGW_WINDRES} -c 65001 -O coff -i ${fixture_sources}/${name}.rc -o ${name}.res.o
    COMMAND ${MINGW_GCC} -nostdlib -e programEntry -o ${name}.exe ${fixture_sources}/program.c ${name}.res.o
    DEPENDS ${fixture_sources}/${name}.rc ${fixture_sources}/program.c
    WORKING_DIRECTORY ${VERSION_FIXTURES_DIR}
    VERBATIM)
  list(APPEND fixture_outputs ${VERSION_FIXTURES_DIR}/${name}.exe)
endforeach()
add_custom_command(
  OUTPUT ${VERSION_FIXTURES_DIR}/none.exe
  COMMAND ${MINGW_GCC} -nostdlib -e programEntry -o none.exe ${fixture_sources}/program.c
  DEPENDS ${fixture_sources}/program.c
  WORKING_DIRECTORY ${VERSION_FIXTURES_DIR}
  VERBATIM)
add_custom_command(
  OUTPUT ${VERSION_FIXTURES_DIR}/notaprogram.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${fixture_sources}/notaprogram.txt notaprogram.txt
  DEPENDS ${fixture_sources}/notaprogram.txt
  WORKING_DIRECTORY ${VERSION_FIXTURES_DIR}
  VERBATIM)
set(windows_query ${CMAKE_CURRENT_BINARY_DIR}/windowsversionquery.exe)
add_custom_command(
  OUTPUT ${windows_query}
  COMMAND ${MINGW_GXX} -std=c++17 -O2 -municode -static -static-libgcc -static-libstdc++
          -I${UPDATER_SOURCE_DIR}/version ${ENGINE_TESTS_DIR}/windowsversionquery.cpp
          ${UPDATER_SOURCE_DIR}/version/win32productversion.cpp -lversion -o ${windows_query}
  DEPENDS ${ENGINE_TESTS_DIR}/windowsversionquery.cpp ${UPDATER_SOURCE_DIR}/version/win32productversion.cpp
          ${UPDATER_SOURCE_DIR}/version/win32productversion.h
  VERBATIM)
add_custom_target(versionfixtures ALL
  DEPENDS ${fixture_outputs} ${VERSION_FIXTURES_DIR}/none.exe ${VERSION_FIXTURES_DIR}/notaprogram.txt
          ${windows_query})

if(NOT WIN32)
  # The reader on its own, with the address and undefined-behaviour sanitizers.
  add_executable(programversion_test ${ENGINE_TESTS_DIR}/programversion_test.cpp
                 ${UPDATER_SOURCE_DIR}/version/programversion.cpp)
  target_include_directories(programversion_test PRIVATE ${UPDATER_SOURCE_DIR}/version)
  target_compile_definitions(programversion_test PRIVATE VERSION_FIXTURES_DIR="${VERSION_FIXTURES_DIR}")
  target_compile_options(programversion_test PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all)
  target_link_options(programversion_test PRIVATE -fsanitize=address,undefined)
  target_link_libraries(programversion_test PRIVATE Qt5::Core Qt5::Test)
  add_dependencies(programversion_test versionfixtures)
  add_test(NAME programversion COMMAND programversion_test ${QTEST_ARGS})
  set_tests_properties(programversion PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

  # The same files through the Windows functions under Wine.
  # Tests run through Wine share one prefix, one test at a time.
  set(UPDATER_WINE_FOLDER ${CMAKE_BINARY_DIR}/wine)
  set(UPDATER_WINE_SESSION ${UPDATER_SESSION} wine ${UPDATER_WINE_FOLDER})
  add_test(NAME programversion_windows
           COMMAND ${UPDATER_WINE_SESSION} bash ${ENGINE_TESTS_DIR}/windowsversions.sh ${UPDATER_WINE_FOLDER}
                   ${windows_query} ${VERSION_FIXTURES_DIR} $<TARGET_FILE:programversion_test>)
  set_tests_properties(programversion_windows PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK wineprefix)

  add_executable(filehelpers_test ${ENGINE_TESTS_DIR}/filehelpers_test.cpp ${ENGINE_TESTS_DIR}/foldertree.cpp)
  target_compile_definitions(filehelpers_test PRIVATE VERSION_FIXTURES_DIR="${VERSION_FIXTURES_DIR}")
  target_link_libraries(filehelpers_test PRIVATE ${UPDATER_CORE_TARGET} Qt5::Test)
  add_dependencies(filehelpers_test versionfixtures)
  add_test(NAME filehelpers COMMAND filehelpers_test ${QTEST_ARGS})
endif()

add_executable(networkdownload_test ${ENGINE_TESTS_DIR}/networkdownload_test.cpp)
target_link_libraries(networkdownload_test PRIVATE ${UPDATER_CORE_TARGET} releaseservers Qt5::Test)
add_test(NAME networkdownload COMMAND networkdownload_test ${QTEST_ARGS})
set_tests_properties(networkdownload PROPERTIES TIMEOUT 300)


# The engine's transfers in-process, without widgets.
add_executable(fetcher_test ${ENGINE_TESTS_DIR}/fetcher_test.cpp)
target_link_libraries(fetcher_test PRIVATE updater_engine releaseservers Qt5::Test)
add_test(NAME fetcher COMMAND fetcher_test ${QTEST_ARGS})
set_tests_properties(fetcher PROPERTIES TIMEOUT 300)

# Transfers through the test proxies.
add_executable(proxy_test ${ENGINE_TESTS_DIR}/proxy_test.cpp)
target_link_libraries(proxy_test PRIVATE updater_engine releaseservers Qt5::Test)
add_test(NAME proxy COMMAND proxy_test ${QTEST_ARGS})

# Whole runs in-process: every way to a server, and continuing cut-off files.
add_executable(updaterun_test ${ENGINE_TESTS_DIR}/updaterun_test.cpp)
target_link_libraries(updaterun_test PRIVATE updater_engine releaseservers Qt5::Test)
add_test(NAME updaterun COMMAND updaterun_test ${QTEST_ARGS})

if(NOT WIN32)
  # A 5 GiB file over FTP and HTTPS, with the peak memory printed. Writes 5 GiB
  # below the build folder's temporary folder, one scheme at a time.
  add_executable(largefile_test ${ENGINE_TESTS_DIR}/largefile_test.cpp)
  target_link_libraries(largefile_test PRIVATE updater_engine releaseservers Qt5::Test)
  add_test(NAME largefile COMMAND largefile_test ${QTEST_ARGS})
  # Qt Test's own limit per test function (300 s) would end a slow machine's
  # transfer before CTest's does.
  set_tests_properties(largefile PROPERTIES TIMEOUT 900 ENVIRONMENT QTEST_FUNCTION_TIMEOUT=900000)
endif()
