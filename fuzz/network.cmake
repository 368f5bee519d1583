# Any bytes read as M_Bus.xml, then checked and written back.
cardenor_fuzzer(fuzz_network_document network_document_fuzzer.cpp)
