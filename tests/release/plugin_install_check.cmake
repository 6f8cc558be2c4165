# `cmake --install BUILD --component plugin --prefix DIR`, into an empty server folder, over an
# administrator's config.json, and under DESTDIR. cmake -DBUILD=<build folder>
# -DLIBRARY_NAME=<plugin's file name> -DDEFAULT_CONFIG=<the release's config.json>
# -DWORK=<scratch folder> [-DPROGRAM=<devserver>] -P this.
set(folder ArkApi/Plugins/Horolane)

function(install_plugin prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component plugin --prefix ${prefix}
                  ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install into ${prefix} failed (${rc}):\n${out}")
  endif()
endfunction()

function(expect_same_bytes actual expected why)
  if(NOT EXISTS ${actual})
    message(FATAL_ERROR "${why}: ${actual} is missing")
  endif()
  file(SHA256 ${actual} actual_hash)
  file(SHA256 ${expected} expected_hash)
  if(NOT actual_hash STREQUAL expected_hash)
    file(READ ${actual} text)
    message(FATAL_ERROR "${why}: ${actual} differs from ${expected}:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# An administrator's own file, as an editor on Windows may leave it: a byte-order mark, CRLF
# line ends, no final line end, a policy on (kept byte for byte by .gitattributes).
set(own ${WORK}/own-config.json)
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/own-config.json ${own})

# 1. An empty server folder: the library and the default configuration.
set(empty ${WORK}/empty-server)
install_plugin(${empty})
if(NOT EXISTS ${empty}/${folder}/${LIBRARY_NAME})
  message(FATAL_ERROR "no ${folder}/${LIBRARY_NAME} in an empty server folder")
endif()
expect_same_bytes(${empty}/${folder}/config.json ${DEFAULT_CONFIG} "the default configuration")
file(READ ${empty}/${folder}/config.json default_text)
foreach(switch ForceDay FollowWeekCycle ResetWhenReachDay FollowMonthDayNumber)
  string(JSON value GET "${default_text}" ${switch})
  if(NOT value STREQUAL "OFF")
    message(FATAL_ERROR "the default configuration switches ${switch} on: ${default_text}")
  endif()
endforeach()

# 2. An update over an installed plugin and the administrator's configuration: the library is
# replaced, the configuration kept byte for byte, and a second update changes nothing more.
set(used ${WORK}/used-server)
file(MAKE_DIRECTORY ${used}/${folder})
file(WRITE ${used}/${folder}/${LIBRARY_NAME} "an older plugin")
file(COPY_FILE ${own} ${used}/${folder}/config.json)
install_plugin(${used})
install_plugin(${used})
expect_same_bytes(${used}/${folder}/${LIBRARY_NAME} ${empty}/${folder}/${LIBRARY_NAME}
                  "the library after an update")
expect_same_bytes(${used}/${folder}/config.json ${own} "the administrator's configuration")

# 3. A link in the configuration's place, even to nothing, is the administrator's.
set(linked ${WORK}/linked-server)
file(MAKE_DIRECTORY ${linked}/${folder})
file(CREATE_LINK ${WORK}/elsewhere.json ${linked}/${folder}/config.json SYMBOLIC)
install_plugin(${linked})
if(NOT IS_SYMLINK ${linked}/${folder}/config.json OR EXISTS ${WORK}/elsewhere.json)
  message(FATAL_ERROR "the install replaced or followed the link in config.json's place")
endif()

# 4. A staged install (DESTDIR): the check for an existing file looks in the stage, and nothing
# lands at the prefix itself.
set(stage ${WORK}/stage)
set(prefix ${WORK}/staged-server)
file(MAKE_DIRECTORY ${stage}/${prefix}/${folder})
file(COPY_FILE ${own} ${stage}/${prefix}/${folder}/config.json)
set(ENV{DESTDIR} ${stage})
install_plugin(${prefix})
unset(ENV{DESTDIR})
expect_same_bytes(${stage}/${prefix}/${folder}/config.json ${own}
                  "the administrator's configuration in the stage")
if(EXISTS ${prefix})
  message(FATAL_ERROR "a staged install wrote to ${prefix} itself")
endif()

# The default configuration loads, and switches nothing on.
if(PROGRAM)
  execute_process(COMMAND ${PROGRAM} --check --server-dir ${empty}
                          --plugin ${empty}/${folder}/${LIBRARY_NAME}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "the plugin loads;.*no policy on")
    message(FATAL_ERROR "--check of the installed default (${rc}):\n${out}")
  endif()
endif()
