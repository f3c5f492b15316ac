# The engine fuzz target, built with clang's libFuzzer and AddressSanitizer
# (Debian packages clang and libclang-rt-14-dev), whatever compiler builds
# the rest. Run it with tests/engine/run_fuzz.sh or the CTest entry
# engine_fuzz_smoke. Every call takes the decoded form (KEP_ALWAYS_DECODE),
# also those the library would leave to the text-reading loop.
find_program(KEP_CLANGXX NAMES clang++ clang++-14)
if(NOT KEP_CLANGXX)
  message(WARNING "KEP_FUZZ: clang++ not found (Debian: clang libclang-rt-14-dev); no fuzz target")
  return()
endif()
set(KEP_FUZZ_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/kep_fuzz.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sbdl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/decoded.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/functions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/powers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/textcmd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vlong.cpp)
file(GLOB KEP_FUZZ_HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
set(KEP_FUZZ_BIN ${CMAKE_BINARY_DIR}/bin/kep_fuzz)
add_custom_command(OUTPUT ${KEP_FUZZ_BIN}
  COMMAND ${KEP_CLANGXX} -std=c++20 -g -O1 -fno-omit-frame-pointer -DKEP_ALWAYS_DECODE
          -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
          -I${CMAKE_SOURCE_DIR} ${KEP_FUZZ_SOURCES} -o ${KEP_FUZZ_BIN}
  DEPENDS ${KEP_FUZZ_SOURCES} ${KEP_FUZZ_HEADERS}
  COMMENT "Building the engine fuzz target with clang (libFuzzer, AddressSanitizer)"
  VERBATIM)
add_custom_target(kep_fuzz ALL DEPENDS ${KEP_FUZZ_BIN})
