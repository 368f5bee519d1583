# The image compiler keeps its benchmark sources beside its tests.
cardenor_benchmark(bench_image ${CMAKE_SOURCE_DIR}/tests/image/bench/ImageBenchmark.cpp)
