# SPDX-License-Identifier: GPL-3.0-or-later
# velquin_app_library(TARGET LINKS...): a static library of the desktop program made
# of every .cpp in the current folder (sub-folders are left to libraries of their
# own), with moc run on its QObject classes. Includes are written from the project
# root: #include "app/FOLDER/File.h".
function(velquin_app_library target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARGN})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()
