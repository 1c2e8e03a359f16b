# A library of Vexelo/ is declared once, in its folder's CMakeLists.txt:
#
#   vexelo_library(<name> BELOW <Vexelo libraries it uses> [PCH <kind>] [SOURCES <files>]
#                  [LINKS <other libraries>])
#
# It adds the library from SOURCES (every .cpp of the folder by default), links BELOW and LINKS
# (PUBLIC unless a PRIVATE keyword comes first, as in target_link_libraries) and reuses the
# precompiled header of its kind (none by default; see vexelo_precompiled_header). The folder is
# its layer: scripts/check-includes reads this call, before any configure, and lets the folder's
# files include only the folder itself, the folders of BELOW and what those may use. So BELOW
# names libraries literally, and libraries of other projects go into LINKS.
#
# vexelo_program declares a program of a folder the same way (linked PRIVATE), and
# vexelo_library_group(<name> <libraries>) a name for several libraries, for tests and programs.
# The tests of a folder tests/<path> link the libraries of Vexelo/<path> (vexelo_add_tests).

# Kind -> the target whose precompiled header the users of that kind reuse.
function(vexelo_precompiled_header kind holder)
  set_property(GLOBAL PROPERTY VEXELO_PCH_HOLDER_${kind} ${holder})
endfunction()

function(vexelo_use_precompiled_header name kind)
  if(NOT kind OR kind STREQUAL "none")
    return()
  endif()
  get_property(holder GLOBAL PROPERTY VEXELO_PCH_HOLDER_${kind})
  if(NOT holder)
    message(FATAL_ERROR "${name}: no precompiled header of the kind ${kind}")
  endif()
  # The holder of a kind declares its own header.
  if(NOT holder STREQUAL name)
    target_precompile_headers(${name} REUSE_FROM ${holder})
  endif()
endfunction()

function(vexelo_record_folder_library name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/Vexelo ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY "VEXELO_FOLDER_LIBRARIES_${folder}" ${name})
endfunction()

macro(vexelo_parse_declaration)
  cmake_parse_arguments(ARG "" "PCH" "BELOW;SOURCES;LINKS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
endmacro()

function(vexelo_library name)
  vexelo_parse_declaration(${ARGN})
  add_library(${name} ${ARG_SOURCES})
  if(ARG_BELOW)
    target_link_libraries(${name} PUBLIC ${ARG_BELOW})
  endif()
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  vexelo_use_precompiled_header(${name} "${ARG_PCH}")
  vexelo_record_folder_library(${name})
endfunction()

function(vexelo_program name)
  vexelo_parse_declaration(${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_BELOW OR ARG_LINKS)
    target_link_libraries(${name} PRIVATE ${ARG_BELOW} ${ARG_LINKS})
  endif()
  vexelo_use_precompiled_header(${name} "${ARG_PCH}")
endfunction()

function(vexelo_library_group name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
  vexelo_record_folder_library(${name})
endfunction()

# The libraries declared in the folders of Vexelo/ that mirror the folders of `sources` under
# tests/ (tests/Automation/Import/X.cpp -> Vexelo/Automation/Import), for the files below
# `folder` only: a file a program borrows from another folder does not link that folder's tests.
function(vexelo_mirrored_libraries result folder)
  set(libraries)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
    get_filename_component(dir ${source} DIRECTORY)
    file(RELATIVE_PATH below ${folder} ${dir})
    if(below MATCHES "^\\.\\.")
      continue()
    endif()
    file(RELATIVE_PATH mirrored ${PROJECT_SOURCE_DIR}/tests ${dir})
    get_property(found GLOBAL PROPERTY "VEXELO_FOLDER_LIBRARIES_${mirrored}")
    list(APPEND libraries ${found})
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  set(${result} ${libraries} PARENT_SCOPE)
endfunction()
