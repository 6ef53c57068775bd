# The WAV header reader under libFuzzer, with its seed corpus as a quick test.
brimel_fuzz(fuzz_wav wav_fuzz.cpp ${PROJECT_SOURCE_DIR}/sound/s_wav.cpp ${PROJECT_SOURCE_DIR}/core/sys_main.cpp)
add_test(NAME fuzz_wav_corpus COMMAND fuzz_wav -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/wav_corpus)
