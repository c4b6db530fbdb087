# Helpers that turn one folder of the source tree into one library target.

function(countersteer_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wno-missing-field-initializers
    -Wconversion -Wsign-conversion -Wdouble-promotion)
  if(COUNTERSTEER_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# countersteer_layer(NAME DIRS dir... [EXCLUDE path...] LIBS lib...)
# Collects every .cpp under DIRS (minus EXCLUDE) into a static library. A folder with no
# sources yet becomes an interface target, so later layers can already name it.
function(countersteer_layer name)
  cmake_parse_arguments(L "" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${ex}(/|$)")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    countersteer_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
endfunction()

# countersteer_test(NAME DIR dir LIBS lib...): one GoogleTest executable per test folder.
function(countersteer_test name)
  cmake_parse_arguments(T "" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    COUNTERSTEER_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
    COUNTERSTEER_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  countersteer_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# countersteer_bench(NAME SOURCES file... LIBS lib...): a Google Benchmark program.
function(countersteer_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    COUNTERSTEER_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
  countersteer_warnings(${name})
endfunction()
