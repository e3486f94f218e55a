# tw_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#         [RESOURCE_LOCK <resources...>])
# One GoogleTest program; each test case becomes a CTest test. Tests that
# share a resource lock never run at the same time (real windows on the one
# test display take "display": a synthesised click lands on whatever window
# lies at that point of the screen). Programs with
# the label "tsan" are also what the target tw_tsan_tests builds, for the
# ThreadSanitizer run of scripts/test.
add_custom_target(tw_tsan_tests)

# Test code is compiled without optimisation: it is a small share of the run
# time but most of the build time (the code under test keeps its -O2).
# ThreadSanitizer stress tests need some speed, so they get -O1.
# Every test program compiles with -pthread, which the toolkit's flags bring
# to some of them anyway, so that all can share one precompiled header.
if(TW_TSAN)
  set(TW_TEST_OPT -O1 -pthread)
else()
  set(TW_TEST_OPT -O0 -pthread)
endif()

# GoogleTest's header is the heaviest one every test file includes; it is
# compiled once into a precompiled header that every test program reuses.
# The owner compiles with the test programs' flags (a header compiled with
# other flags would be refused; -Winvalid-pch says so in the build log).
if(TW_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/tw_test_pch.cpp "")
  add_library(tw_test_pch OBJECT ${CMAKE_BINARY_DIR}/tw_test_pch.cpp)
  # Position-independent like a program (the compiler's default), not -fPIC.
  set_target_properties(tw_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_libraries(tw_test_pch PRIVATE GTest::gtest Threads::Threads)
  target_compile_options(tw_test_pch PRIVATE ${TW_TEST_OPT})
  target_precompile_headers(tw_test_pch PRIVATE <gtest/gtest.h>)
endif()

function(tw_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tw_test_support GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_options(${name} PRIVATE ${TW_TEST_OPT})
  if(TW_PCH)
    target_compile_options(${name} PRIVATE -Winvalid-pch)
    target_precompile_headers(${name} REUSE_FROM tw_test_pch)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
    if("tsan" IN_LIST T_LABELS)
      add_dependencies(tw_tsan_tests ${name})
    endif()
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()
