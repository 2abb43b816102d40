# Fails the build when the compiled help file is missing, is not a compiled
# help file, or lacks one of its pages (chmcmd reports some errors only as
# warnings and still exits with 0).
#   cmake -DCHM=file -DPAGES="a.html;b.html" -P checkchm.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${CHM}")
  message(FATAL_ERROR "${CHM} was not made")
endif()
file(READ "${CHM}" magic LIMIT 4 HEX)
if(NOT magic STREQUAL "49545346")
  message(FATAL_ERROR "${CHM} is not a compiled help file")
endif()
# The directory of a compiled help file names every stored file in plain text.
file(STRINGS "${CHM}" names REGEX "\\.(html|hhc|hhk)")
string(JOIN "\n" names ${names})
foreach(page IN LISTS PAGES)
  string(FIND "${names}" "/${page}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${CHM} lacks ${page}")
  endif()
endforeach()
