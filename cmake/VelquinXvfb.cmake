# SPDX-License-Identifier: GPL-3.0-or-later
# velquin_x11_test(NAME name COMMAND program args...): a test that runs under the
# test run's one Xvfb server (tests/tools/xvfb-fixture) with the xcb platform
# plugin instead of the offscreen one. The server starts before the first such
# test (fixture "Xvfb") and stops after the last.
set(VELQUIN_XVFB_SCRIPT ${PROJECT_SOURCE_DIR}/tests/tools/xvfb-fixture)
set(VELQUIN_XVFB_STATE ${CMAKE_BINARY_DIR}/xvfb)

function(velquin_x11_test)
  cmake_parse_arguments(X11 "" "NAME" "COMMAND" ${ARGN})
  get_property(defined GLOBAL PROPERTY VELQUIN_XVFB_FIXTURE)
  if(NOT defined)
    set_property(GLOBAL PROPERTY VELQUIN_XVFB_FIXTURE TRUE)
    add_test(NAME Xvfb.Start COMMAND ${VELQUIN_XVFB_SCRIPT} start ${VELQUIN_XVFB_STATE})
    set_tests_properties(Xvfb.Start PROPERTIES FIXTURES_SETUP Xvfb TIMEOUT 60)
    add_test(NAME Xvfb.Stop COMMAND ${VELQUIN_XVFB_SCRIPT} stop ${VELQUIN_XVFB_STATE})
    set_tests_properties(Xvfb.Stop PROPERTIES FIXTURES_CLEANUP Xvfb)
  endif()
  # Leak checks stay off here: the X client libraries keep per-process caches.
  add_test(NAME ${X11_NAME} COMMAND ${VELQUIN_XVFB_SCRIPT} run ${VELQUIN_XVFB_STATE} ${X11_COMMAND})
  set_tests_properties(${X11_NAME} PROPERTIES FIXTURES_REQUIRED Xvfb TIMEOUT 300
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
