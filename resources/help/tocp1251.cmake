# Copies the help sources (UTF-8) into the folder the help is compiled in,
# converted to Windows-1251: the code page a Russian help file's contents and
# index are read in. The pages' charset declarations are changed to match.
#   cmake -DICONV=... -DSRC=dir -DOUT=dir -DFILES="a;b" -P tocp1251.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${OUT}")
foreach(name IN LISTS FILES)
  file(READ "${SRC}/${name}" text)
  string(REPLACE "charset=utf-8" "charset=windows-1251" text "${text}")
  file(WRITE "${OUT}/${name}.utf8" "${text}")
  execute_process(COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1251 "${OUT}/${name}.utf8"
                  OUTPUT_FILE "${OUT}/${name}" RESULT_VARIABLE rc)
  file(REMOVE "${OUT}/${name}.utf8")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help/${name}: a character that Windows-1251 cannot hold (write it as an HTML entity)")
  endif()
endforeach()
