# Helpers shared by every folder.

set(RAVSET2_WARNINGS -Wall -Wextra -Wshadow)

# ravset_library(<folder> SOURCES ... [DEPS ravset_x ...] [PUBLIC_DEPS ...])
# One static library per folder under src/, named ravset_<folder>.
function(ravset_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(ravset_${name} STATIC ${A_SOURCES})
  target_include_directories(ravset_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(ravset_${name} PRIVATE ${RAVSET2_WARNINGS})
  if(A_DEPS)
    target_link_libraries(ravset_${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# ravset_test(<exe> SOURCES ... DEPS ... [LABELS ...] [TIMEOUT s])
# A GoogleTest executable whose tests are listed to CTest one by one.
function(ravset_test exe)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  # The ThreadSanitizer build runs only the tests labelled "threads".
  if("thread" IN_LIST RAVSET2_SANITIZE AND NOT "threads" IN_LIST A_LABELS)
    return()
  endif()
  add_executable(${exe} ${A_SOURCES})
  target_compile_options(${exe} PRIVATE ${RAVSET2_WARNINGS})
  # The absolute paths live in one generated header that only the tests needing
  # them include: on the command line they would make every test file a cache
  # miss in a checkout at another path.
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/TestPaths.h CONTENT
    "#pragma once\n#define RAVSET2_TEST_DATA \"${CMAKE_CURRENT_SOURCE_DIR}/data\"\n#define RAVSET2_BIN_DIR \"${CMAKE_BINARY_DIR}/bin\"\n")
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${exe} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # A list would be cut to its first element on the way through test discovery,
  # so the labels travel as one word; ctest -L takes a pattern and still finds each.
  list(JOIN A_LABELS "-" labels)
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${labels}")
endfunction()

# ravset_fuzz(<name> SOURCES ... DEPS ...): a libFuzzer target, built only with RAVSET2_FUZZ.
# Its seed corpus lives in fuzz/corpus/<name>/.
function(ravset_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${A_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
  # Run over the seed corpus plus a few seconds so the target never rots; new
  # inputs go to the build folder, never into the checked-in seeds.
  set(seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/corpus_${name})
  file(MAKE_DIRECTORY ${out})
  add_test(NAME fuzz_${name}
    COMMAND fuzz_${name} -max_total_time=5 -timeout=10 -rss_limit_mb=2048 ${out} ${seeds})
  set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()

# ravset_bench(<name> SOURCES ... DEPS ...): a Google Benchmark executable.
function(ravset_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${A_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_compile_options(bench_${name} PRIVATE ${RAVSET2_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
