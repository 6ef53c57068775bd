# Test helpers shared by every folder under tests/.
find_package(GTest REQUIRED)
include(GoogleTest)

# brimel_test(<name> SOURCES <files...> [DISPLAY] [LIBS <libs...>] [TIMEOUT <s>])
#   DISPLAY: every test process runs on a private Xvfb display of its own.
# Each test case runs in a process of its own (the engine is one per process).
function(brimel_test name)
  cmake_parse_arguments(T "DISPLAY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brimel brimel_options brimel_testsupport
                        GTest::gtest GTest::gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    BRIMEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BRIMEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_DISPLAY)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
