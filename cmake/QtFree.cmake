# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps a library, its headers and its tests free of Qt.
#
# Included from a build file, velquin_require_qt_free(TARGET FOLDERS...) makes the
# build of TARGET fail when a .h or .cpp file under FOLDERS includes a Qt header,
# and the configuration fail when TARGET links a Qt library, directly or through
# other libraries. velquin_require_no_widgets(TARGET) allows Qt but makes the
# configuration fail when TARGET reaches Qt Widgets.
#
# Run as a script, cmake -DPATHS=a|b [-DSTAMP=file] -P QtFree.cmake scans the given
# folders and files ("|"-separated), names every Qt include it finds and fails;
# when there is none it touches STAMP.

set(VELQUIN_QT_FREE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" paths "${PATHS}")
  set(offences "")
  foreach(path IN LISTS paths)
    if(IS_DIRECTORY "${path}")
      file(GLOB_RECURSE files "${path}/*.h" "${path}/*.hpp" "${path}/*.cpp" "${path}/*.cc")
    elseif(EXISTS "${path}")
      set(files "${path}")
    else()
      message(FATAL_ERROR "Qt-free check: ${path} does not exist")
    endif()
    list(SORT files)
    foreach(file IN LISTS files)
      file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line IN LISTS lines)
        # <QString>, "QObject", <QtCore/...>, <qt6/...>, <qglobal.h>
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](qt6/|Qt[A-Za-z0-9]*/|Q[A-Za-z0-9_]*[>\"]|q[a-z0-9_]*\\.h[>\"])")
          string(STRIP "${line}" line)
          string(APPEND offences "\n  ${file}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(offences)
    message(FATAL_ERROR "Qt headers are not allowed here:${offences}")
  endif()
  if(STAMP)
    file(TOUCH "${STAMP}")
  endif()
  return()
endif()

# Fails when `target` reaches a library whose name matches `pattern` through its
# link libraries, directly or through other targets; `what` names it in the error.
function(velquin_check_link_excludes target pattern what)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(current STREQUAL target)
      get_target_property(direct ${current} LINK_LIBRARIES)
      list(APPEND links ${direct})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "${pattern}")
        message(FATAL_ERROR "${target} must not link ${what}, but reaches ${link} through ${current}")
      endif()
      if(TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
endfunction()

# Fails when `target` reaches a Qt library through its link libraries.
function(velquin_check_no_qt_link target)
  velquin_check_link_excludes(${target} "(^|::|/|lib)Qt[0-9]*(::|[A-Z])" Qt)
endfunction()

# Fails, once the whole project is read, when `target` reaches Qt Widgets.
function(velquin_require_no_widgets target)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL velquin_check_link_excludes [[${target}]] [[(^|::|/|lib)Qt[0-9]*(::)?Widgets]] [[Qt Widgets]])")
endfunction()

function(velquin_require_qt_free target)
  set(sources "")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${folder}/*.h" "${folder}/*.hpp"
         "${folder}/*.cpp" "${folder}/*.cc")
    list(APPEND sources ${found})
  endforeach()
  string(REPLACE ";" "|" paths "${ARGN}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_qt_free.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPATHS=${paths} -DSTAMP=${stamp} -P ${VELQUIN_QT_FREE_SCRIPT}
    DEPENDS ${sources} ${VELQUIN_QT_FREE_SCRIPT}
    COMMENT "Checking that ${target} includes no Qt header"
    VERBATIM)
  add_custom_target(${target}_qt_free DEPENDS ${stamp})
  add_dependencies(${target} ${target}_qt_free)
  # Every target exists once the whole project is read. A deferred call reads its
  # arguments when it runs, so the target's name is written into it now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL velquin_check_no_qt_link [[${target}]])")
endfunction()
