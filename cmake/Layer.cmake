# Helpers that turn folders of the source tree into library targets, and the include check
# that keeps the arrows between them pointing down.
#
# Declaring a new layer (in the top CMakeLists.txt, below every layer it uses):
#
#   countersteer_layer(countersteer_window
#     DIRS src/platform/window
#     LIBS countersteer_engine SDL2::SDL2)
#
# - DIRS: the folders the layer owns; every .cpp under them is built into the layer. A subfolder
#   owned by another layer is left out with EXCLUDE (the settings own src/platform/kit/data).
# - FILES: single files the layer owns inside another layer's folder (the log inside the engine's
#   folder). A file's owner is the layer with the longest DIRS or FILES entry that holds it.
# - LIBS: the layers (and outside libraries) it links. These are also the only layers it may
#   include: a file of the layer may include its own layer's headers (detail/ too) and the
#   public headers of the layers it links, directly or through them. detail/ folders stay
#   private to their layer; any header not under detail/ is public.
# Tests (countersteer_test) and benchmarks (countersteer_bench) follow the same arrows, may also
# include the detail/ headers of the layers they name in LIBS, and share the fixtures of tests/.
#
# scripts/check-layers reads the map this file writes (build/layers.map) and fails the build on
# an include that runs up the layers, sideways to a layer not linked, or into another layer's
# detail/, naming the file, the line and the include.

function(countersteer_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wno-missing-field-initializers
    -Wconversion -Wsign-conversion -Wdouble-promotion)
  if(COUNTERSTEER_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Records a target for the include check: its kind (layer, program, test, bench), the paths it
# owns, and the targets it links.
function(countersteer_record name kind owns libs)
  set_property(GLOBAL APPEND PROPERTY COUNTERSTEER_RECORDED ${name})
  set_property(GLOBAL PROPERTY COUNTERSTEER_KIND_${name} ${kind})
  set_property(GLOBAL PROPERTY COUNTERSTEER_OWNS_${name} "${owns}")
  set_property(GLOBAL PROPERTY COUNTERSTEER_LIBS_${name} "${libs}")
endfunction()

# countersteer_layer(NAME [DIRS dir...] [FILES file...] [EXCLUDE path...] LIBS lib...)
# Collects every .cpp under DIRS (minus EXCLUDE) and in FILES into a static library. A layer
# with no sources yet becomes an interface target, so later layers can already name it.
function(countersteer_layer name)
  cmake_parse_arguments(L "" "" "DIRS;FILES;EXCLUDE;LIBS" ${ARGN})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${ex}(/|$)")
  endforeach()
  foreach(f ${L_FILES})
    if(f MATCHES "\\.cpp$")
      list(APPEND sources ${PROJECT_SOURCE_DIR}/${f})
    endif()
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
  countersteer_record(${name} layer "${L_DIRS};${L_FILES}" "${L_LIBS}")
endfunction()

# countersteer_program(NAME OWNS path... SOURCES file... LIBS lib...): one of the countersteer
# executables (src/app), NAME on disk. It links its shared libraries only as needed, so a
# library none of its code calls is not loaded at start, and drops the code none reaches.
function(countersteer_program name)
  cmake_parse_arguments(P "" "" "OWNS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_link_options(${name} PRIVATE -Wl,--as-needed -Wl,--gc-sections)
  target_compile_definitions(${name} PRIVATE COUNTERSTEER_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
  countersteer_warnings(${name})
  countersteer_record(${name} program "${P_OWNS}" "${P_LIBS}")
endfunction()

# countersteer_test(NAME DIR dir LIBS lib... [LABEL label]): one GoogleTest executable per test
# folder; LABEL gives every test in it a ctest label.
function(countersteer_test name)
  cmake_parse_arguments(T "" "DIR;LABEL" "LIBS" ${ARGN})
  countersteer_record(${name} test "${T_DIR}" "${T_LIBS}")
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
  if(T_LABEL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS ${T_LABEL})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# countersteer_bench(NAME SOURCES file... LIBS lib...): a Google Benchmark program. It owns the
# folder of the CMakeLists.txt that declares it.
function(countersteer_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    COUNTERSTEER_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
  countersteer_warnings(${name})
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  countersteer_record(${name} bench "${dir}" "${B_LIBS}")
endfunction()

# Writes build/layers.map and runs scripts/check-layers over the tree before anything compiles
# (again whenever a source or header changes), and as the ctest test Layers.Includes. Call it
# once, after every target is declared.
function(countersteer_check_layers)
  get_property(names GLOBAL PROPERTY COUNTERSTEER_RECORDED)
  set(map "# target\tkind\towned paths\tlinked targets (written by cmake/Layer.cmake)\n")
  foreach(name ${names})
    get_property(kind GLOBAL PROPERTY COUNTERSTEER_KIND_${name})
    get_property(owns GLOBAL PROPERTY COUNTERSTEER_OWNS_${name})
    get_property(libs GLOBAL PROPERTY COUNTERSTEER_LIBS_${name})
    set(linked "")
    foreach(lib ${libs})
      if(lib IN_LIST names)
        list(APPEND linked ${lib})
      endif()
    endforeach()
    list(REMOVE_ITEM owns "")
    list(JOIN owns " " owns)
    list(JOIN linked " " linked)
    string(APPEND map "${name}\t${kind}\t${owns}\t${linked}\n")
  endforeach()
  set(map_file ${PROJECT_BINARY_DIR}/layers.map)
  file(CONFIGURE OUTPUT ${map_file} CONTENT "${map}")

  file(GLOB_RECURSE checked CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
    ${PROJECT_SOURCE_DIR}/server/*.h ${PROJECT_SOURCE_DIR}/server/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/*.h ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  set(check ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-layers ${map_file})
  set(stamp ${PROJECT_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${check}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${checked} ${map_file} ${PROJECT_SOURCE_DIR}/scripts/check-layers
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking that includes follow the layers"
    VERBATIM)
  add_custom_target(countersteer_layer_check ALL DEPENDS ${stamp})
  foreach(name ${names})
    if(TARGET ${name})
      add_dependencies(${name} countersteer_layer_check)
    endif()
  endforeach()
  add_test(NAME Layers.Includes COMMAND ${check} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# countersteer_forbid_links(TARGET lib...): fails the configure step when TARGET links any of
# the libraries, directly or through the targets it links (so a server cannot start to drag in
# the physics engine by linking one layer too many). Call it after every target is declared.
function(countersteer_forbid_links target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(libs "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib ${libs})
      if(lib IN_LIST ARGN)
        message(FATAL_ERROR "${target} must not link ${lib}, but ${t} links it")
      endif()
      list(APPEND todo ${lib})
    endforeach()
  endwhile()
endfunction()
