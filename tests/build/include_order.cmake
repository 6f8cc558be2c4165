# Compiles a file that includes HEADER with the |-separated INCLUDES and DEFINITIONS of one
# target; EXPECT says whether it must compile or be refused for want of the header.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" definitions "${DEFINITIONS}")
set(flags)
foreach(directory IN LISTS includes)
  list(APPEND flags -I${directory})
endforeach()
foreach(definition IN LISTS definitions)
  list(APPEND flags -D${definition})
endforeach()

list(JOIN flags " " shown_flags)

file(WRITE ${SOURCE} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(EXPECT STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "#include \"${HEADER}\" does not compile with these flags:\n${shown_flags}\n${output}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "#include \"${HEADER}\" compiles although the include order forbids it:\n${shown_flags}")
elseif(NOT output MATCHES "${HEADER}: No such file")
  message(FATAL_ERROR "#include \"${HEADER}\" was refused, but not for want of the header:\n${output}")
endif()
