# SPDX-License-Identifier: GPL-3.0-or-later
# The engine's layers: the one place that says which library folder may use which.
#
# VELQUIN_LIBRARY_LAYERS lists the folders of library/ bottom-up: a folder may link
# and include only the folders listed before it. The folders of
# VELQUIN_INDEPENDENT_LIBRARIES stand alone: they use no other library folder and
# none uses them.
#
# Included from a build file, velquin_check_layer_link(FOLDER LINK) fails the
# configuration when library FOLDER links the library LINK (velquin_<folder>) of a
# folder that is not below it; velquin_library() calls it for every link.
#
# Run as a script, cmake -DPATHS=folder=path|folder=path... -P LibraryLayers.cmake
# scans every .h and .cpp file under each path as belonging to that folder, names
# each include of "library/X/..." (quoted or angled) that the folder may not use,
# and fails; otherwise it succeeds.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/IncludedFolders.cmake)

set(VELQUIN_LIBRARY_LAYERS detection documents images ocr pdf office analysis redaction review)
set(VELQUIN_INDEPENDENT_LIBRARIES tray notch)

# Sets `result` to TRUE when `folder` may use `used`, the two being library folders.
function(velquin_layer_allows folder used result)
  list(FIND VELQUIN_LIBRARY_LAYERS "${folder}" user_rank)
  list(FIND VELQUIN_LIBRARY_LAYERS "${used}" used_rank)
  if(folder STREQUAL used)
    set(${result} TRUE PARENT_SCOPE)
  elseif(user_rank GREATER -1 AND used_rank GREATER -1 AND used_rank LESS user_rank)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Describes where `folder` stands, for messages.
function(velquin_layer_describe folder result)
  list(FIND VELQUIN_LIBRARY_LAYERS "${folder}" rank)
  if(rank GREATER -1)
    math(EXPR rank "${rank} + 1")
    set(${result} "${folder} (layer ${rank})" PARENT_SCOPE)
  elseif(folder IN_LIST VELQUIN_INDEPENDENT_LIBRARIES)
    set(${result} "${folder} (independent)" PARENT_SCOPE)
  else()
    set(${result} "${folder} (not a library folder)" PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" pairs "${PATHS}")
  set(offences "")
  foreach(pair IN LISTS pairs)
    if(NOT pair MATCHES "^([a-z]+)=(.+)$")
      message(FATAL_ERROR "Layer check: '${pair}' is not folder=path")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(IS_DIRECTORY "${path}")
      file(GLOB_RECURSE files "${path}/*.h" "${path}/*.hpp" "${path}/*.cpp" "${path}/*.cc")
    elseif(EXISTS "${path}")
      set(files "${path}")
    else()
      message(FATAL_ERROR "Layer check: ${path} does not exist")
    endif()
    list(SORT files)
    velquin_layer_describe(${folder} user)
    foreach(file IN LISTS files)
      velquin_included_folders("${file}" library includes)
      foreach(include IN LISTS includes)
        string(REGEX MATCH "^([^=]+)=(.*)$" include "${include}")
        set(used "${CMAKE_MATCH_1}")
        set(line "${CMAKE_MATCH_2}")
        velquin_layer_allows(${folder} ${used} allowed)
        if(NOT allowed)
          velquin_layer_describe(${used} target)
          string(APPEND offences "\n  ${file}: ${line}: ${user} may not use ${target}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(offences)
    message(FATAL_ERROR "Includes against the library layers:${offences}")
  endif()
  return()
endif()

function(velquin_check_layer_link folder link)
  if(NOT link MATCHES "^velquin_([a-z]+)$")
    return()
  endif()
  set(used "${CMAKE_MATCH_1}")
  velquin_layer_allows(${folder} ${used} allowed)
  if(NOT allowed)
    velquin_layer_describe(${folder} user)
    velquin_layer_describe(${used} target)
    message(FATAL_ERROR "library/${folder} links ${link}: ${user} may link only folders below "
                        "it, and ${target} is not. The order is in cmake/LibraryLayers.cmake.")
  endif()
endfunction()
