# Wired frame decoding: bench_scan_decode [FOLDER] (default tests/data/corpus/wired).
cardenor_benchmark(bench_scan_decode scan_decode_bench.cpp)
