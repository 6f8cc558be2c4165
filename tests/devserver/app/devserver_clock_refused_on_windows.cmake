# On Windows the plugin reads the system clock: each option that would simulate it is refused
# with one message, before anything is loaded.
# cmake -DEMULATOR=<emulator> -DPROGRAM=<exe> -DSERVER_DIR=<dir> -DOPTION=<name> -DVALUE=<v> -P this.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --server-dir ${SERVER_DIR} ${OPTION} ${VALUE}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
set(message "--clock, --speed and --simulate need the Linux build: on Windows the plugin reads the system clock")
string(FIND "${err}" "${message}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "no refusal for ${OPTION} ${VALUE}:\n${out}${err}")
endif()
if(NOT rc EQUAL 2 OR out MATCHES "loaded plugin")
  message(FATAL_ERROR "exit status ${rc} for ${OPTION} ${VALUE}:\n${out}${err}")
endif()
