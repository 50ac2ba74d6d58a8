// The one source of the targets that only carry precompiled headers
// (lumbra_pch, lumbra_test_pch in CMakeLists.txt): nothing of its own.
