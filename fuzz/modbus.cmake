# The simulator's Modbus slave reads the network images of bank files given to it.
# Seeds: bank2.bin files built by cardenor-cli build-images.
cardenor_fuzzer(fuzz_bank_image bank_image_fuzzer.cpp)
target_link_libraries(fuzz_bank_image PRIVATE converter_sim)
