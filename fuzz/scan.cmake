# The telegram decoder takes bytes from meters. Its sources are compiled into the harness itself,
# so that they carry the fuzzer's coverage instrumentation (the engine library does not); the
# linker then takes these objects instead of the library's copies.
set(CARDENOR_SCAN_DECODER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/scan/ExtensionVifTables.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/OrthogonalVifeTable.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/PrimaryVifTable.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/RecordParser.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/TimePointText.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/Trova_Man.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/ValueDecoder.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/ValueText.cpp
  ${CMAKE_SOURCE_DIR}/src/scan/WiredTelegramDecoder.cpp)

# Seeds: the corpus frames as binary files, e.g.
#   for f in tests/data/corpus/wired*/*.hex; do xxd -r -p "$f" > seeds/$(basename "$f" .hex).bin; done
#   fuzz_scan_frame NEW_CORPUS_DIR seeds
cardenor_fuzzer(fuzz_scan_frame scan_frame_fuzzer.cpp ${CARDENOR_SCAN_DECODER_SOURCES})
