include(GoogleTest)

option(MORVEX_TEST_CASES "Register each test case with CTest (OFF: each test executable)" ON)

# morvex_test(NAME SOURCES... LIBS ... [ENV VAR=value...] [TIMEOUT seconds] [SUITES|WHOLE]):
# one GoogleTest executable. Each test case is its own CTest test, named NAME.Suite.Case, so
# one failure does not hide the rest. SUITES makes one CTest test per test suite instead
# (NAME.Suite), for executables whose start-up (an application, a window) costs more than
# most of their cases; WHOLE makes the executable one test.
function(morvex_test name)
  cmake_parse_arguments(T "WHOLE;SUITES" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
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
  elseif(T_SUITES)
    # Listed when ctest runs, like the cases below: one test per suite line of the listing.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    file(GENERATE OUTPUT "${script}" CONTENT "set(exe [==[$<TARGET_FILE:${name}>]==])
if(EXISTS \"\${exe}\")
  execute_process(COMMAND \"\${exe}\" --gtest_list_tests OUTPUT_VARIABLE out
                  RESULT_VARIABLE rc TIMEOUT 60)
  string(REPLACE \"\\n\" \";\" lines \"\${out}\")
  foreach(line IN LISTS lines)
    if(line MATCHES \"^([^ #]+)\\\\.( |$)\")
      add_test(${name}.\${CMAKE_MATCH_1} \"\${exe}\" --gtest_filter=\${CMAKE_MATCH_1}.*)
      set_tests_properties(${name}.\${CMAKE_MATCH_1} PROPERTIES
        WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
        ENVIRONMENT [==[${env}]==] ${props})
    endif()
  endforeach()
  if(NOT rc EQUAL 0)
    add_test(${name}_LIST_FAILED \"\${exe}\" --gtest_list_tests)
  endif()
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  else()
    # A list of variables does not survive the discovery script as one property value: the
    # ENV variables are set by running the listing and each case through `cmake -E env`.
    if(T_ENV)
      set_target_properties(${name} PROPERTIES
        CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${T_ENV}")
    endif()
    # Listed when ctest runs rather than after each link: the window suites are not started
    # during the build, and listing never needs a display.
    gtest_discover_tests(${name}
      TEST_PREFIX "${name}."
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${props})
  endif()
endfunction()
