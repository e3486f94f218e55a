# tw_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#         [RESOURCE_LOCK <resources...>])
# One GoogleTest program; each test case becomes a CTest test. Tests that
# share a resource lock never run at the same time (real windows on the one
# test display take "display": a synthesised click lands on whatever window
# lies at that point of the screen). Programs with
# the label "tsan" are also what the target tw_tsan_tests builds, for the
# ThreadSanitizer run of scripts/test.
add_custom_target(tw_tsan_tests)
function(tw_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tw_test_support GTest::gmock GTest::gtest_main Threads::Threads)
  # Test code is compiled without optimisation: it is a small share of the
  # run time but most of the build time (the code under test keeps its -O2).
  # ThreadSanitizer stress tests need some speed, so they get -O1.
  if(TW_TSAN)
    target_compile_options(${name} PRIVATE -O1)
  else()
    target_compile_options(${name} PRIVATE -O0)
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
