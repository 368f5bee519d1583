# The wireless telegram handler takes datagrams from the radio. Seeds: tests/data/wireless (as
# bytes) and the telegrams that wireless_fuzz_seeds writes (scripts/fuzz.sh runs it first).
cardenor_fuzzer(fuzz_wireless_telegram wireless_telegram_fuzzer.cpp)
add_executable(wireless_fuzz_seeds wireless_fuzz_seeds.cpp)
target_link_libraries(wireless_fuzz_seeds PRIVATE cardenor_core)
# The wireless reception step machine with arbitrary converter and radio module answers.
cardenor_fuzzer(fuzz_wireless_setup wireless_setup_fuzzer.cpp)
