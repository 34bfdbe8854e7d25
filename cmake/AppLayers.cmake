# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop program's layers: the one place that says which first-level folder of
# app/ may include which.
#
# VELQUIN_APP_LAYERS lists the folders of app/ that hold code, bottom-up: a folder
# may include only the folders listed before it, so no folder reaches itself
# through includes. Plain services with no desktop I/O come first, then the
# shell's state, the desktop services, the shared look, the tray, review and
# update screens, the notch and its views, the Linux adapters that implement the
# ports of those below them, the windows that stand on all of it, and start-up.
# The program's own main.cpp and build report, at the top of app/, may use any.
#
# Run as a script, cmake -DAPP_DIR=path -P AppLayers.cmake scans every .h and .cpp
# file under each first-level folder of APP_DIR, names each include of
# "app/X/..." (quoted or angled) that the folder may not use, and fails; a folder
# that holds code and is not in the list fails too, so a new folder must take its
# place here. Otherwise it succeeds.

cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/IncludedFolders.cmake)

set(VELQUIN_APP_LAYERS scheduling core platform theme tray review updates notch views linux
    menu settings welcome startup)

if(NOT APP_DIR OR NOT IS_DIRECTORY "${APP_DIR}")
  message(FATAL_ERROR "App layer check: APP_DIR '${APP_DIR}' is not a folder")
endif()
get_filename_component(APP_DIR "${APP_DIR}" ABSOLUTE)

set(offences "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${APP_DIR}" "${APP_DIR}/*")
list(SORT folders)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${APP_DIR}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files "${APP_DIR}/${folder}/*.h" "${APP_DIR}/${folder}/*.cpp")
  if(NOT files)
    continue()
  endif()
  list(FIND VELQUIN_APP_LAYERS "${folder}" user_rank)
  if(user_rank EQUAL -1)
    string(APPEND offences "\n  app/${folder} holds code but has no place in VELQUIN_APP_LAYERS")
    continue()
  endif()
  list(SORT files)
  foreach(file IN LISTS files)
    velquin_included_folders("${file}" app includes)
    foreach(include IN LISTS includes)
      string(REGEX MATCH "^([^=]+)=(.*)$" include "${include}")
      set(used "${CMAKE_MATCH_1}")
      set(line "${CMAKE_MATCH_2}")
      list(FIND VELQUIN_APP_LAYERS "${used}" used_rank)
      if(NOT used STREQUAL folder AND NOT used_rank LESS user_rank)
        file(RELATIVE_PATH shown "${APP_DIR}" "${file}")
        string(APPEND offences "\n  app/${shown}: ${line}: ${folder} may not use ${used}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "Includes against the app layers (cmake/AppLayers.cmake):${offences}")
endif()
