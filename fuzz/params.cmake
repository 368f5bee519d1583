# ParGen.xml: any bytes read as the document never crash, for every model, and
# what is read survives a write and a second read. Seeds: tests/data/params/*/;
# dictionary: pargen.dict.
cardenor_fuzzer(fuzz_pargen pargen_fuzzer.cpp)
