# Wired frame decoding: bench_scan_decode [FOLDER] (default tests/data/corpus/wired).
cardenor_benchmark(bench_scan_decode scan_decode_bench.cpp)
# Wireless telegrams handled per second, half of them decrypted (mode 5, then mode 7).
cardenor_benchmark(bench_wireless wireless_bench.cpp)
