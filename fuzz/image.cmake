# Any ParGen.xml/M_Bus.xml pair compiled for every model; dictionary: image_build.dict.
cardenor_fuzzer(fuzz_image_build image_build_fuzzer.cpp)
