# The image compiler keeps its harness sources beside its tests.
cardenor_fuzzer(fuzz_image_build ${CMAKE_SOURCE_DIR}/tests/image/fuzz/ImageBuildFuzzer.cpp)
