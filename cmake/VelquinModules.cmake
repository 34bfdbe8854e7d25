# SPDX-License-Identifier: GPL-3.0-or-later
include(${CMAKE_CURRENT_LIST_DIR}/LibraryLayers.cmake)

# velquin_library(NAME LINKS...): a static library velquin_NAME made of every .cpp in
# the current folder (new files join without editing a build file); a folder with
# no source yet builds an empty library, so the link graph never changes shape. Includes are
# written from the project root: #include "library/NAME/File.h". A link to another
# folder's library that the layers of LibraryLayers.cmake do not allow fails the
# configuration.
function(velquin_library name)
  foreach(link IN LISTS ARGN)
    velquin_check_layer_link(${name} ${link})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty_module.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(velquin_${name} STATIC ${sources})
  target_include_directories(velquin_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(velquin_${name} PUBLIC ${ARGN})
endfunction()

# The environment of every test: offscreen Qt, one OpenMP thread per recognition, and
# the sanitizer settings (inert outside a sanitizer build). ThreadSanitizer judges
# only calls made from instrumented code: Qt, Poppler, Tesseract and their helpers
# synchronise through futexes it cannot see, so their own calls would read as races.
set(VELQUIN_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "OMP_THREAD_LIMIT=1"
  "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "TSAN_OPTIONS=ignore_noninstrumented_modules=1")

# The suite's one X server (tests/tools/xvfb): a CTest fixture with its state in the
# build tree. Every test on it takes VELQUIN_XVFB_TEST_PROPERTIES: the fixture, its
# lock, and the label x11 (`ctest -L x11` runs them all, the server included).
set(VELQUIN_XVFB_FIXTURE ${PROJECT_SOURCE_DIR}/tests/tools/xvfb/xvfb-fixture)
set(VELQUIN_XVFB_STATE ${CMAKE_BINARY_DIR}/xvfb)
set(VELQUIN_XVFB_TEST_PROPERTIES FIXTURES_REQUIRED velquin_xvfb RESOURCE_LOCK velquin_xvfb LABELS x11)

# velquin_test_programs(LINKS...): one GoogleTest program per *Test.cpp in the current
# folder, named <folder>_<file>, linked with LINKS and gtest_main. Sources under
# support/ are compiled into every program of the folder. Tests see the fixtures
# folder as VELQUIN_FIXTURES and the build tree as VELQUIN_BUILD_DIR. A program
# whose file ends in X11Test.cpp runs on the suite's X server (DISPLAY set,
# QT_QPA_PLATFORM=xcb), one such test at a time, each from the same server state
# (tests/support/X11StartState.h).
function(velquin_test_programs)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  foreach(src IN LISTS programs)
    get_filename_component(stem ${src} NAME_WE)
    set(target ${folder}_${stem})
    add_executable(${target} ${src} ${support})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_definitions(${target} PRIVATE
      VELQUIN_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
      VELQUIN_BUILD_DIR="${CMAKE_BINARY_DIR}")
    # Discovery and every test run go through `cmake -E env`, which sets the whole
    # environment list (a test property could carry only one variable through
    # gtest_discover_tests).
    set(emulator "${CMAKE_COMMAND};-E;env;${VELQUIN_TEST_ENVIRONMENT}")
    set(properties "")
    if(stem MATCHES "X11Test$")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/X11StartState.cpp)
      target_link_libraries(${target} PRIVATE PkgConfig::xcb_xtest PkgConfig::xcb_desktop)
      # The X libraries' own faults (tests/sanitizer/x11.supp) are not the tested
      # programs'; the suppressions reach the programs these tests start too.
      list(APPEND emulator
        "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/x11.supp"
                           ${VELQUIN_XVFB_FIXTURE} run ${VELQUIN_XVFB_STATE})
      set(properties PROPERTIES ${VELQUIN_XVFB_TEST_PROPERTIES})
    endif()
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 ${properties})
  endforeach()
endfunction()
