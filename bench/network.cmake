# The network subsystem keeps its benchmark sources beside its tests.
cardenor_benchmark(bench_network ${CMAKE_SOURCE_DIR}/tests/network/bench/NetworkBenchmark.cpp)
