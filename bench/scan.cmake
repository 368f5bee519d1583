# Wired frame decoding: bench_scan_decode [FOLDER] (default tests/data/corpus/wired).
cardenor_benchmark(bench_scan_decode scan_decode_bench.cpp)
# Wireless telegrams handled per second, half of them decrypted (mode 5, then mode 7).
cardenor_benchmark(bench_wireless wireless_bench.cpp)
# A primary scan of 251 addresses against the simulated converter with the protocol's timing:
# bench_scan_wired [LINE.json] (about two and a half minutes).
cardenor_benchmark(bench_scan_wired scan_wired_bench.cpp)
target_link_libraries(bench_scan_wired PRIVATE converter_sim)
