# The plugin library must define no dynamic symbol of its own: the host reaches it only
# through what it registers. On Windows its imports are read too, with OBJDUMP: GNU's or
# LLVM's objdump (-p), or Microsoft's dumpbin, whose listing is of another form.
if(WINDOWS)
  get_filename_component(tool "${OBJDUMP}" NAME_WE)
  string(TOLOWER "${tool}" tool)
  if(tool MATCHES "dumpbin")
    set(arguments /NOLOGO /EXPORTS /IMPORTS)
  else()
    set(arguments -p)
  endif()
  execute_process(COMMAND ${OBJDUMP} ${arguments} ${LIBRARY} OUTPUT_VARIABLE headers
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
  endif()
  string(REPLACE "\r" "" headers "${headers}")

  # A DLL's exports are the entries of its export table, which must be absent or empty.
  if(tool MATCHES "dumpbin")
    # "    ordinal hint RVA      name", then one line per exported name.
    string(REGEX MATCHALL "\n +[0-9]+ +[0-9A-Fa-f]+ [0-9A-Fa-f]+ [^\n]+" named "${headers}")
    string(REGEX MATCH "([0-9]+) number of functions" counted "${headers}")
    set(count "${CMAKE_MATCH_1}")
  elseif(headers MATCHES "\nExport Table:\n")
    # LLVM's: " Ordinal      RVA  Name", then one line per export.
    string(REGEX MATCHALL "\n +[0-9]+ +0x[0-9A-Fa-f]+ +[^\n]+" named "${headers}")
    list(LENGTH named count)
  else()
    # GNU's: the count of the export address table, then the names by ordinal.
    string(REGEX MATCH "Export Address Table[ \t]+([0-9a-fA-F]+)" counted "${headers}")
    set(count "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" named "${headers}")
  endif()
  if(count AND NOT count MATCHES "^0+$")
    message(FATAL_ERROR "the plugin exports symbols:${named}")
  endif()

  # It imports the host's functions from the host's library, named as a real server's host
  # is, and from no other library of this project. Windows' names of libraries have no case.
  if(tool MATCHES "dumpbin")
    string(REGEX MATCHALL "\n    [^ \n]+\\.[dD][lL][lL]\n" imported "${headers}")
  else()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imported "${headers}")
  endif()
  string(REGEX REPLACE "(DLL Name: |[ \t\n])" "" imported "${imported}")
  string(TOLOWER "${imported}" imported)
  list(FIND imported "version.dll" host_import)
  if(host_import EQUAL -1)
    message(FATAL_ERROR "the plugin does not import from version.dll: ${imported}")
  endif()
  if(imported MATCHES "standin|horolane")
    message(FATAL_ERROR "the plugin imports from a library of the stand-in's own name: ${imported}")
  endif()
  return()
endif()
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
if(NOT defined STREQUAL "")
  message(FATAL_ERROR "the plugin exports symbols:\n${defined}")
endif()
