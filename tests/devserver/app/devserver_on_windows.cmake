# The development server as a Windows program under Wine: it loads the plugin, runs a console
# line, fires the timer and stops. cmake -DEMULATOR=<emulator> -DPROGRAM=<exe> -DSERVER_DIR=<dir>
# -DINPUT=<file of console lines> -P this.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --server-dir ${SERVER_DIR} --tick-ms 50
                        --run-for 2 --verbose
                INPUT_FILE ${INPUT} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc
                TIMEOUT 60)
foreach(expected "loaded plugin [^\n]*Horolane.dll"
                 "day 42 by console"
                 "removed timer \"forcemonthday\"" "stopped")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "no line matching ${expected}:\n${out}")
  endif()
endforeach()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}:\n${out}")
endif()
