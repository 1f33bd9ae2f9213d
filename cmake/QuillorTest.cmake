# quillor_add_test(<name> SOURCES ... [LIBS ...] [X11])
# One CTest test per executable. Widget tests run on Qt's offscreen platform;
# X11 tests run on the display that scripts/test.sh starts (Xvfb) and fail without one.
# No test reaches the machine's scanners: SANE reads an empty device list
# unless a test points it at a configuration of its own.
set(QUILLOR_TEST_SANE_DIR ${CMAKE_BINARY_DIR}/test-sane)
file(WRITE ${QUILLOR_TEST_SANE_DIR}/dll.conf "")

function(quillor_add_test name)
  cmake_parse_arguments(T "X11" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_X11)
    target_link_libraries(${name} PRIVATE quillor_test_main_x11)
  else()
    target_link_libraries(${name} PRIVATE quillor_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUILLOR_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUILLOR_BIN_DIR=${CMAKE_BINARY_DIR}/bin;SANE_CONFIG_DIR=${QUILLOR_TEST_SANE_DIR}"
    TIMEOUT 600)
  if(T_X11)
    # One display for all: windows of one test (found by class and title,
    # taking the focus) must not be seen by another.
    set_tests_properties(${name} PROPERTIES LABELS x11 RESOURCE_LOCK x11_display)
  endif()
endfunction()
