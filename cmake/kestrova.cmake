# Build helpers shared by every folder.

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order,
# so a new subsystem joins the build without touching a shared list.
function(kestrova_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# kestrova_library(NAME SOURCES a.cpp ... DEPS lib ...)
# A static library whose headers are included as "platform/..." or "game/...".
function(kestrova_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kestrova_test(NAME SOURCES a.cpp ... DEPS lib ... [LABELS l ...])
# One GoogleTest executable; each TEST becomes its own CTest case.
function(kestrova_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kestrova_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# kestrova_rebuild_test(TOOL_TARGET WHAT)
# A test that the shipped data is exactly what an asset tool makes: the tool writes into a
# scratch data folder (its --data option) and every file it wrote must equal the shipped one.
function(kestrova_rebuild_test tool what)
  if(KESTROVA_TESTS)
    string(REPLACE "kestrova-" "" short ${tool})
    add_test(NAME ${short}_rebuilds_the_shipped_${what}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${tool}> -DDATA=${KESTROVA_DATA_DIR}
              -DOUT=${CMAKE_CURRENT_BINARY_DIR}/rebuilt -P ${PROJECT_SOURCE_DIR}/cmake/check_rebuild.cmake)
  endif()
endfunction()
