# The converter simulator reads line files from users and datagrams from scanners.
# Seeds: data/sim.
cardenor_fuzzer(fuzz_sim_line sim_line_fuzzer.cpp)
target_link_libraries(fuzz_sim_line PRIVATE converter_sim)
