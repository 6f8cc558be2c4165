# The plugin DLL's version resource, read back from the linked file by binutils' windres:
# file and product version, product name, description. The development server's --version
# reads the same resource through Windows' own loader (version_check.cmake).
# cmake -DLIBRARY=<Horolane.dll> -DWINDRES=<windres> -DVERSION=<project's> -P this.
execute_process(COMMAND ${WINDRES} --input ${LIBRARY} --input-format coff --output-format rc
                OUTPUT_VARIABLE rc_text ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${LIBRARY}:\n${errors}")
endif()
string(REPLACE "." ", " numbers "${VERSION}")
foreach(expected "FILEVERSION ${numbers}, 0" "PRODUCTVERSION ${numbers}, 0"
                 "VALUE \"FileVersion\", \"${VERSION}\"" "VALUE \"ProductVersion\", \"${VERSION}\""
                 "VALUE \"ProductName\", \"Horolane\"" "VALUE \"FileDescription\", \"Horolane: "
                 "VALUE \"OriginalFilename\", \"Horolane.dll\"")
  string(FIND "${rc_text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no ${expected} in the version resource of ${LIBRARY}:\n${rc_text}")
  endif()
endforeach()
