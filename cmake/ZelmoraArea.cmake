# zelmora_area(NAME DIRS DEPS...): the static library zelmora_NAME from the sources of DIRS (one folder, or a
# ;-list of folders that call each other; tests/ excluded), and one test executable per DIR/tests/*_test.cpp,
# each linked with that folder's other test sources.
function(zelmora_area name dirs)
  set(deps ${ARGN})
  set(sources "")
  foreach(dir ${dirs})
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${dir_sources})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/platform/win32/entry\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/app/app_globals\\.cpp$")
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/generated/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet.\n")
    set(sources ${stub})
  endif()
  add_library(zelmora_${name} STATIC ${sources})
  target_include_directories(zelmora_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(zelmora_${name} PRIVATE ${ZELMORA_WARNINGS})
  target_link_libraries(zelmora_${name} PUBLIC ${deps})

  if(NOT ZELMORA_TESTS)
    return()
  endif()
  foreach(dir ${dirs})
  file(GLOB test_mains CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/*_test.cpp)
  file(GLOB test_support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/*.cpp)
  list(FILTER test_support EXCLUDE REGEX "_test\\.cpp$")
  # The support sources are compiled once per folder and linked into each of its tests.
  set(support_target "")
  if(test_support AND test_mains)
    string(MAKE_C_IDENTIFIER "${name}_${dir}_test_support" support_target)
    add_library(${support_target} OBJECT ${test_support})
    target_compile_options(${support_target} PRIVATE ${ZELMORA_WARNINGS})
    target_compile_definitions(${support_target} PRIVATE
      ZELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZELMORA_BIN_DIR="${ZELMORA_BIN_DIR}")
    target_link_libraries(${support_target} PUBLIC zelmora_${name} GTest::gtest GTest::gmock)
  endif()
  foreach(test_main ${test_mains})
    get_filename_component(test_name ${test_main} NAME_WE)
    set(target ${name}_${test_name})
    add_executable(${target} ${test_main})
    if(support_target)
      target_link_libraries(${target} PRIVATE ${support_target})
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_options(${target} PRIVATE ${ZELMORA_WARNINGS})
    target_compile_definitions(${target} PRIVATE
      ZELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZELMORA_BIN_DIR="${ZELMORA_BIN_DIR}")
    target_link_libraries(${target} PRIVATE zelmora_${name} GTest::gtest GTest::gmock GTest::gtest_main)
    if(NOT name STREQUAL "app" AND TARGET zelmora_app_globals_stand_in)
      target_link_libraries(${target} PRIVATE zelmora_app_globals_stand_in)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_PREFIX "${name}."
      PROPERTIES TIMEOUT 300)
  endforeach()
  endforeach()
endfunction()
