# A host provides the host's interface and the platform's, and nothing of this plugin:
# - the plugin includes, of a host's headers, exactly the nine of the contract below;
# - the second host, written to that contract alone, provides each of them;
# - docs/porting.md lists exactly these as what a host provides;
# - no host's source (the interface, the stand-in, the second host) spells a literal of the
#   plugin's public side (its file's place, its settings' keys, its policies' ids).
# Run with -DSOURCE_DIR=<the tree>.
set(contract
    host/address.h host/api_utils.h host/commands.h host/game_types.h host/log_sinks.h
    host/tools.h platform/attach_report.h platform/crt.h platform/wall_clock.h)
list(SORT contract)
set(failures)

file(GLOB_RECURSE plugin_sources ${SOURCE_DIR}/plugin/*.cpp ${SOURCE_DIR}/plugin/*.h)
set(included)
foreach(source IN LISTS plugin_sources)
  file(STRINGS ${source} lines REGEX "^#include \"(host|platform)/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    list(APPEND included ${header})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES included)
list(SORT included)
if(NOT included STREQUAL contract)
  list(JOIN included " " shown)
  list(APPEND failures "the plugin includes these headers of a host: ${shown}")
endif()

foreach(header IN LISTS contract)
  if(NOT EXISTS ${SOURCE_DIR}/second_host/include/${header})
    list(APPEND failures "the second host does not provide ${header}")
  endif()
endforeach()

file(READ ${SOURCE_DIR}/docs/porting.md porting)
string(REGEX MATCH "2\\. The interface headers, by these names:[^\n]*\n([^\n]+\n)*" listed "${porting}")
string(REGEX MATCHALL "`(host|platform)/[a-z_]+\\.h`" names "${listed}")
string(REPLACE "`" "" names "${names}")
list(SORT names)
if(NOT names STREQUAL contract)
  list(JOIN names " " shown)
  list(APPEND failures "docs/porting.md says a host provides: ${shown}")
endif()

file(GLOB facts ${SOURCE_DIR}/plugin/include/horolane/*.h)
set(literals)
foreach(header IN LISTS facts)
  file(READ ${header} text)
  # The first literal of each entry (an id, a setting's name) and each constant's (the path).
  string(REGEX MATCHALL "(\\{|= )\"[^\"]+\"" found "${text}")
  list(TRANSFORM found REPLACE "^(\\{|= )" "")
  list(APPEND literals ${found})
endforeach()
list(REMOVE_DUPLICATES literals)
file(GLOB_RECURSE host_sources ${SOURCE_DIR}/interface/*.h ${SOURCE_DIR}/interface/*.cpp
     ${SOURCE_DIR}/standin/*.h ${SOURCE_DIR}/standin/*.cpp ${SOURCE_DIR}/second_host/*.h
     ${SOURCE_DIR}/second_host/*.cpp)
foreach(source IN LISTS host_sources)
  file(READ ${source} text)
  foreach(literal IN LISTS literals)
    string(FIND "${text}" "${literal}" at)
    if(NOT at EQUAL -1)
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      list(APPEND failures "${shown} spells the plugin's ${literal}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" shown)
  message(FATAL_ERROR "${shown}")
endif()
list(LENGTH literals count)
message(STATUS "a host provides the nine headers of its contract and spells none of the plugin's ${count} literals")
