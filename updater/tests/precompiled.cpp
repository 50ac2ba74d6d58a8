// The one source of the target that only carries the test programs'
// precompiled headers (updater_test_pch in CMakeLists.txt): nothing of its own.
