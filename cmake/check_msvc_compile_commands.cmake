# Reads the compile commands of the plugin configured with a Microsoft-style front end
# (COMPILE_COMMANDS, CMake's compile_commands.json) and fails unless every one is what a host
# built with Microsoft's C++ needs: the release DLL C runtime (/MD), C++ exceptions (/EHsc),
# the project's warnings in that front end's form (/W4, and /WX if WERROR), and no flag of
# GCC's form, which clang-cl would read otherwise or not at all. The entry piece must be
# DllMain's, not the ELF initialiser's.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${COMPILE_COMMANDS}")
  message(FATAL_ERROR "no compile commands at '${COMPILE_COMMANDS}'")
endif()
file(READ "${COMPILE_COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
if(count EQUAL 0)
  message(FATAL_ERROR "${COMPILE_COMMANDS} holds no command")
endif()

set(required "[-/]MD" "[-/]EHsc" "[-/]W4")
if(WERROR)
  list(APPEND required "[-/]WX")
endif()
# Flags of GCC's form: warnings, code generation, language mode, linking, system headers.
set(forbidden "-W[a-z][^ ]*" "-f[a-z][^ ]*" "-pedantic" "-static" "-std=[^ ]*" "-isystem"
              "[-/]MDd" "[-/]MTd?")

set(failures "")
set(sources "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON command GET "${commands}" ${index} command)
  string(JSON source GET "${commands}" ${index} file)
  get_filename_component(name "${source}" NAME)
  list(APPEND sources "${name}")
  set(words " ${command} ")
  # The version resource is compiled by the resource compiler, which takes no C++ flags; it
  # must still carry none of GCC's form.
  set(needed ${required})
  if(name MATCHES "\\.rc$")
    set(needed "")
  endif()
  foreach(flag IN LISTS needed)
    if(NOT words MATCHES " ${flag} ")
      string(APPEND failures "\n  ${name}: no ${flag}")
    endif()
  endforeach()
  foreach(flag IN LISTS forbidden)
    if(words MATCHES " (${flag}) ")
      string(APPEND failures "\n  ${name}: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

if(NOT "windows_entry.cpp" IN_LIST sources OR "elf_entry.cpp" IN_LIST sources)
  string(APPEND failures "\n  the entry piece is not windows_entry.cpp: ${sources}")
endif()
if(failures)
  message(FATAL_ERROR "compile commands not fit for a host built with Microsoft's C++:${failures}")
endif()
list(JOIN sources " " sources)
string(REPLACE "[-/]" "/" required "${required}")
list(JOIN required " " required)
message(STATUS "${count} compile commands with ${required} and no GNU flag: ${sources}")
