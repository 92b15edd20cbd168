// The source that builds the test executables' shared precompiled header
// (mervanta_test_pch_target in cmake/MervantaTests.cmake); it has no code of
// its own.
