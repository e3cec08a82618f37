# Project-wide helpers for module libraries, tests and benchmarks.

set(ZANDREL_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order.
function(zandrel_add_subdirs DIR)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list ${lists})
    get_filename_component(child ${list} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${child})
    add_subdirectory(${child} ${CMAKE_BINARY_DIR}/${rel})
  endforeach()
endfunction()

# Include roots. Each library gets a tree of its own under the build folder
# holding links to its public headers only, at their usual paths
# ("engine/physics/PhysicsWorld.h"); that tree is the library's public
# include folder, so a target reaches the headers of the modules it links
# (and theirs, transitively) and no others. Its own sources see the whole
# of their folder, private subfolders too, through a second tree.
set(ZANDREL_INCLUDE_TREES ${CMAKE_BINARY_DIR}/include)

# Links one folder of the source tree (by its path from the top) into TREE.
function(zandrel_link_folder TREE REL)
  get_filename_component(parent ${TREE}/${REL} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${REL} ${TREE}/${REL} SYMBOLIC)
endfunction()

# Lets NAME's own sources include anything in the calling folder (or FOLDER,
# a path from the top), private subfolders too: VISIBILITY, default PRIVATE.
function(zandrel_own_folder NAME)
  cmake_parse_arguments(ARG "" "FOLDER;VISIBILITY" "" ${ARGN})
  if(NOT ARG_FOLDER)
    file(RELATIVE_PATH ARG_FOLDER ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_VISIBILITY)
    set(ARG_VISIBILITY PRIVATE)
  endif()
  set(tree ${ZANDREL_INCLUDE_TREES}/${NAME}.own)
  file(REMOVE_RECURSE ${tree})
  zandrel_link_folder(${tree} ${ARG_FOLDER})
  target_include_directories(${NAME} ${ARG_VISIBILITY} ${tree})
endfunction()

# The public tree of NAME: the .h files directly in the calling folder, or in
# all its subfolders too with ALL_SUBFOLDERS. The glob is re-checked at build
# time, so a new header appears without touching the CMake files.
function(zandrel_public_headers NAME VISIBILITY)
  cmake_parse_arguments(ARG "ALL_SUBFOLDERS" "" "" ${ARGN})
  set(tree ${ZANDREL_INCLUDE_TREES}/${NAME})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  if(ARG_ALL_SUBFOLDERS)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(h ${headers})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
    get_filename_component(dir ${tree}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${h} ${tree}/${rel} SYMBOLIC)
  endforeach()
  target_include_directories(${NAME} ${VISIBILITY} ${tree})
endfunction()

# The test and fuzz builds link their many programs against shared module
# libraries: one copy of the game on disk instead of one per program.
option(ZANDREL_SHARED_LIBS "Build the module libraries as shared libraries" OFF)
if(ZANDREL_SHARED_LIBS)
  set(ZANDREL_LIBRARY_KIND SHARED)
else()
  set(ZANDREL_LIBRARY_KIND STATIC)
endif()

# zandrel_library(NAME [ALL_SUBFOLDERS_PUBLIC] [PUBLIC deps...] [PRIVATE deps...])
# A library (static, or shared with ZANDREL_SHARED_LIBS) of every .cpp in the calling folder (recursively). Its
# public headers are those directly in the folder; subfolders are private to
# it unless ALL_SUBFOLDERS_PUBLIC.
function(zandrel_library NAME)
  cmake_parse_arguments(ARG "ALL_SUBFOLDERS_PUBLIC" "" "PUBLIC;PRIVATE" ${ARGN})
  set(subfolders "")
  if(ARG_ALL_SUBFOLDERS_PUBLIC)
    set(subfolders ALL_SUBFOLDERS)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # Header-only so far.
    add_library(${NAME} INTERFACE)
    zandrel_public_headers(${NAME} INTERFACE ${subfolders})
    target_link_libraries(${NAME} INTERFACE ${ARG_PUBLIC})
    return()
  endif()
  add_library(${NAME} ${ZANDREL_LIBRARY_KIND} ${sources})
  zandrel_public_headers(${NAME} PUBLIC ${subfolders})
  zandrel_own_folder(${NAME})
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
  zandrel_own_folder(${NAME} FOLDER bench)
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

