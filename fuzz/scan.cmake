# The telegram decoder takes bytes from meters. Seeds: the corpus frames as binary files
# (scripts/fuzz.sh converts tests/data/corpus/wired*/*.hex).
cardenor_fuzzer(fuzz_scan_frame scan_frame_fuzzer.cpp)
# Any bytes as the current M_Bus.xml that a scan's network is added to.
cardenor_fuzzer(fuzz_scan_network scan_network_fuzzer.cpp)
# The wired scan step machine with arbitrary converter answers.
cardenor_fuzzer(fuzz_scan_answers scan_answers_fuzzer.cpp)
