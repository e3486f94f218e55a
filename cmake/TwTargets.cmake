# tw_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#         [RESOURCE_LOCK <resources...>])
# One GoogleTest program; each of its test suites becomes a CTest test named
# <program>:<suite>, run as one process (a process per test case spent more
# time starting the sanitized program than testing). Tests that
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
  # A bound against a hang, not a measure: the encoding and rendering suites
  # take two minutes here and several times that on a two-core machine, or
  # beside other load.
  set(timeout 600)
  set(props "")
  if(T_LABELS)
    string(APPEND props " LABELS [==[${T_LABELS}]==]")
    if("tsan" IN_LIST T_LABELS)
      add_dependencies(tw_tsan_tests ${name})
    endif()
  endif()
  # End-to-end tests start the program as a user has it: installed.
  if("e2e" IN_LIST T_LABELS)
    string(APPEND props " FIXTURES_REQUIRED e2e_installed"
                        " ENVIRONMENT [==[TW_E2E_PROGRAM=${CMAKE_BINARY_DIR}/tests/e2e-install/bin/TWZip]==]")
  endif()
  if(T_RESOURCE_LOCK)
    # They run one at a time, so they start first rather than queue at the end.
    # A display suite drives the real program through many starts; on a loaded
    # or two-core machine it needs more than the default bound.
    string(APPEND props " RESOURCE_LOCK [==[${T_RESOURCE_LOCK}]==] COST 1000")
    set(timeout 900)
  endif()
  string(PREPEND props "TIMEOUT ${timeout}")

  # The suites are listed by the program itself after each link; CTest reads
  # the list through a small script written now.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}.suites)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D OUT=${suites}
            -P ${CMAKE_SOURCE_DIR}/cmake/TwListSuites.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "\
if(EXISTS [==[${suites}]==])
  file(STRINGS [==[${suites}]==] suites)
  foreach(suite IN LISTS suites)
    add_test(${name}:\${suite} [==[$<TARGET_FILE:${name}>]==] --gtest_filter=\${suite}.*)
    # A suite whose every case skipped itself is reported skipped: the
    # output ends with the list of skipped cases. A failed case (listed
    # after them) or a sanitizer's report leaves it to the exit status.
    set_tests_properties(${name}:\${suite} PROPERTIES ${props}
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$]==])
  endforeach()
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
