include(GoogleTest)

option(MORVEX_TEST_CASES "Register each test case with CTest (OFF: each test executable)" ON)

# morvex_test(NAME SOURCES... LIBS ... [ENV VAR=value...] [TIMEOUT seconds] [WHOLE]):
# one GoogleTest executable. Each test case is its own CTest test, named NAME.Suite.Case, so
# one failure does not hide the rest. WHOLE registers the executable as one CTest test
# instead, for suites whose per-process start-up would cost more than the cases themselves.
function(morvex_test name)
  cmake_parse_arguments(T "WHOLE" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    MORVEX_CORPUS_DIR="${MORVEX_CORPUS_DIR}"
    MORVEX_EXAMPLES_DIR="${MORVEX_EXAMPLES_DIR}"
    MORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MORVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen" ${T_ENV})
  set(props)
  if(T_TIMEOUT)
    list(APPEND props TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_WHOLE OR NOT MORVEX_TEST_CASES)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" ${props})
  else()
    # The list of variables passes through the discovery script as one value.
    string(REPLACE ";" "\\;" env "${env}")
    # Listed when ctest runs rather than after each link: the window suites are not started
    # during the build, and listing never needs a display.
    gtest_discover_tests(${name}
      TEST_PREFIX "${name}."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "${env}" ${props})
  endif()
endfunction()
