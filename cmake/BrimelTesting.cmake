# Test helpers shared by every folder under tests/.
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest library of the target system on the build machine: it is
  # built from Debian's sources (package googletest).
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# brimel_test(<name> SOURCES <files...> [DISPLAY] [LIBS <libs...>] [TIMEOUT <s>]
#             [PROPERTIES <test properties...>])
#   DISPLAY: every test process runs on a private Xvfb display of its own.
#   (Windows programs always do: they run under tests/support/with-wine.sh.)
# Each test case runs in a process of its own (the engine is one per process).
#
# The source and build folders as the test programs name them: Windows
# programs run under Wine, which sees the build machine's root as drive Z:.
if(WIN32)
  set(BRIMEL_TEST_SOURCE_DIR "Z:${PROJECT_SOURCE_DIR}")
  set(BRIMEL_TEST_BINARY_DIR "Z:${PROJECT_BINARY_DIR}")
  # Test programs run under Wine through wine_run.exe, so a test's status is
  # the exit code Windows gives for its program (see wine_run.cpp).
  add_executable(wine_run ${PROJECT_SOURCE_DIR}/tests/support/wine_run.cpp)
  target_link_libraries(wine_run PRIVATE brimel_options)
  set_target_properties(wine_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/support)
  set(BRIMEL_WINE_RUN ${PROJECT_BINARY_DIR}/tests/support/wine_run.exe)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env BRIMEL_WINE_RUN=${BRIMEL_WINE_RUN}
      ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  set(BRIMEL_TEST_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(BRIMEL_TEST_BINARY_DIR "${PROJECT_BINARY_DIR}")
endif()
function(brimel_test name)
  cmake_parse_arguments(T "DISPLAY" "TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(WIN32)
    add_dependencies(${name} wine_run)
  endif()
  target_link_libraries(${name} PRIVATE ${BRIMEL_TEST_ENGINE} brimel_options brimel_testsupport
                        GTest::gtest GTest::gtest_main ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    BRIMEL_SOURCE_DIR="${BRIMEL_TEST_SOURCE_DIR}" BRIMEL_BINARY_DIR="${BRIMEL_TEST_BINARY_DIR}")
  if(T_DISPLAY AND NOT WIN32)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
endfunction()
