# Runs PROGRAM and fails when it does not exit 0, or when a shared library it needs (the NEEDED
# entries READELF lists) is one a helper program must not load. FORBIDDEN, when given, names
# other libraries by a regular expression; NO_RUN=ON only reads the listing. LDD, when given,
# checks every library the program loads at its start, those its libraries need as well (as LDD
# lists them). REMOVE_ON_FAILURE=ON deletes PROGRAM when it fails, so that a build stops again.
#   cmake -DPROGRAM=<file> -DREADELF=<readelf> [-DFORBIDDEN=<regex>] [-DNO_RUN=ON] [-DLDD=<ldd>]
#         [-DREMOVE_ON_FAILURE=ON] -P CheckLinkedLibraries.cmake
set(forbidden "^lib(Qt6(Gui|Widgets|OpenGL|Multimedia|Svg)|X11|Xext|xcb|av(codec|format|util|device|filter)|sw(scale|resample)|pulse)[.-]")
if(DEFINED FORBIDDEN)
  set(forbidden "${FORBIDDEN}")
endif()

function(fail text)
  if(REMOVE_ON_FAILURE)
    file(REMOVE ${PROGRAM})
  endif()
  message(FATAL_ERROR "${text}")
endfunction()

if(NOT NO_RUN)
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    fail("${PROGRAM} exited with ${status}:\n${output}")
  endif()
endif()

execute_process(COMMAND ${READELF} -d ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE dynamic
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  fail("readelf failed on ${PROGRAM}: ${errors}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
set(needed)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" library "${entry}")
  list(APPEND needed ${library})
endforeach()
# Every program needs the C library; without it the listing was not read.
if(NOT needed MATCHES "libc\\.so")
  fail("no NEEDED entries read from ${PROGRAM}:\n${dynamic}")
endif()

set(loaded ${needed})
if(LDD)
  execute_process(COMMAND ${LDD} ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    fail("ldd failed on ${PROGRAM}: ${errors}")
  endif()
  # "\tlibname.so.N => /path (0x...)"; a library not found is named too.
  string(REGEX MATCHALL "\n[ \t]*[^ \t\n]+ =>" lines "\n${listing}")
  set(loaded)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n[ \t]*([^ \t\n]+) =>$" "\\1" library "${line}")
    list(APPEND loaded ${library})
  endforeach()
  if(NOT loaded MATCHES "libc\\.so")
    fail("no libraries read from ldd ${PROGRAM}:\n${listing}")
  endif()
endif()

set(wrong)
foreach(library IN LISTS loaded)
  if(library MATCHES "${forbidden}")
    list(APPEND wrong ${library})
  endif()
endforeach()
if(wrong)
  fail("${PROGRAM} loads at its start libraries it must not: ${wrong}")
endif()
list(LENGTH loaded count)
message(STATUS "${PROGRAM} loads at its start only (${count}): ${loaded}")
