# vexelo_automoc(target): moc for the Q_OBJECT headers of `target`, run without the compiler's
# own include folders.
#
# AUTOMOC hands moc every include folder of the compiler too, and moc reads each header it can
# resolve, so every view header made it read the whole C++ library and the system headers again
# (about a thousand files, over half a second a header). Nothing there is a Qt macro moc
# expands; the project's and Qt's folders stay, and the generated code is the same.
function(vexelo_automoc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    return()
  endif()
  set(dropped "")
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(APPEND dropped " \"-I${dir}\"")
  endforeach()
  set(wrapper ${CMAKE_BINARY_DIR}/vexelo-moc)
  set(VEXELO_MOC ${moc})
  set(VEXELO_MOC_DROPPED_INCLUDES ${dropped})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vexelo-moc.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
endfunction()
