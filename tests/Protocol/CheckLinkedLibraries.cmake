# Runs PROGRAM and fails when it does not exit 0, or when a shared library it needs (the NEEDED
# entries READELF lists) is one a helper program must not load. FORBIDDEN, when given, names
# other libraries by a regular expression; NO_RUN=ON only reads the listing.
#   cmake -DPROGRAM=<file> -DREADELF=<readelf> [-DFORBIDDEN=<regex>] [-DNO_RUN=ON]
#         -P CheckLinkedLibraries.cmake
set(forbidden "^lib(Qt6(Gui|Widgets|OpenGL|Multimedia|Svg)|X11|Xext|xcb|av(codec|format|util|device|filter)|sw(scale|resample)|pulse)[.-]")
if(DEFINED FORBIDDEN)
  set(forbidden "${FORBIDDEN}")
endif()

if(NOT NO_RUN)
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} exited with ${status}:\n${output}")
  endif()
endif()

execute_process(COMMAND ${READELF} -d ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE dynamic
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}: ${errors}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
set(needed)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" library "${entry}")
  list(APPEND needed ${library})
endforeach()
# Every program needs the C library; without it the listing was not read.
if(NOT needed MATCHES "libc\\.so")
  message(FATAL_ERROR "no NEEDED entries read from ${PROGRAM}:\n${dynamic}")
endif()
set(wrong)
foreach(library IN LISTS needed)
  if(library MATCHES "${forbidden}")
    list(APPEND wrong ${library})
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "${PROGRAM} needs libraries it must not load: ${wrong}")
endif()
message(STATUS "${PROGRAM} needs only: ${needed}")
