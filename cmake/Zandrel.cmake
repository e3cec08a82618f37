# Project-wide helpers for module libraries, tests and benchmarks.

set(ZANDREL_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order.
function(zandrel_add_subdirs DIR)
  file(GLOB children RELATIVE ${CMAKE_SOURCE_DIR}/${DIR} ${CMAKE_SOURCE_DIR}/${DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${DIR}/${child} ${CMAKE_BINARY_DIR}/${DIR}/${child})
    endif()
  endforeach()
endfunction()

# zandrel_library(NAME [PUBLIC deps...] [PRIVATE deps...])
# A static library of every .cpp in the calling folder (recursively).
function(zandrel_library NAME)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # Header-only so far.
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${NAME} INTERFACE ${ARG_PUBLIC})
    return()
  endif()
  add_library(${NAME} STATIC ${sources})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${NAME} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_compile_options(${NAME} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${NAME} PUBLIC ZANDREL_CONTENT_DIR="${ZANDREL_CONTENT_DIR}")
endfunction()

# zandrel_test(NAME LIBS libs... [LABELS labels...] [SOURCES files...])
# A GoogleTest program (default: every .cpp in the calling folder), each test
# registered with ctest.
function(zandrel_test NAME)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} zandrel_testing GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${NAME} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} ${props})
endfunction()

# zandrel_bench(NAME LIBS libs... [SOURCES files...])
function(zandrel_bench NAME)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
