# Reading back a 250-meter converter from the simulator's Modbus slave.
cardenor_benchmark(bench_modbus_read modbus_read_bench.cpp)
target_link_libraries(bench_modbus_read PRIVATE converter_sim)
