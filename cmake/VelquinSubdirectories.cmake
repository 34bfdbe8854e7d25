# SPDX-License-Identifier: GPL-3.0-or-later
# velquin_add_module_subdirectories(): adds every direct sub-folder of the current
# source folder that holds a CMakeLists.txt, in name order, so each module owns its
# own build file and no shared list has to change when a module is added.
function(velquin_add_module_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
