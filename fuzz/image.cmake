# Any ParGen.xml/M_Bus.xml pair compiled for every model; dictionary: image_build.dict.
cardenor_fuzzer(fuzz_image_build image_build_fuzzer.cpp)
# Any bytes as the record of a bank file replacement in progress (banks.replacing).
cardenor_fuzzer(fuzz_bank_manifest bank_manifest_fuzzer.cpp)
