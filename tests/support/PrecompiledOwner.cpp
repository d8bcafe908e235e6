// Nothing of its own: the target built from this file precompiles the header that a group of
// tests shares (tests/CMakeLists.txt).
