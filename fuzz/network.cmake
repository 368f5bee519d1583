# The network subsystem keeps its harness sources beside its tests.
cardenor_fuzzer(fuzz_network_document ${CMAKE_SOURCE_DIR}/tests/network/fuzz/NetworkDocumentFuzzer.cpp)
