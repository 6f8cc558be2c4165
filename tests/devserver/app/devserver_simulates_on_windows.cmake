# The Windows program's simulated clock: two virtual days of the weekday policy, ticked every
# second, write once a minute, 1440 times a day, as the plugin's throttle does on the
# simulated clock. On the machine's clock the two days pass in a fraction of a second and the
# throttle lets one write through. A library that reads the clock through a function the
# server's clock cannot answer is refused with the reason rather than previewed on the
# machine's clock.
# cmake -DEMULATOR=<emulator> -DPROGRAM=<exe> -DSERVER_DIR=<dir> -DUNFOLLOWED=<dll> -P this.
set(ENV{TZ} "UTC")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --server-dir ${SERVER_DIR}
                        --clock 2026-12-20T00:00:00 --simulate 2d --tick-ms 1000 --quiet
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
foreach(expected "2026-12-20 Sun +1 +7 +7 +1439 +1440 " "2026-12-21 Mon +7 +1 +1 +1440 +1440 ")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "no summary line matching ${expected} (status ${rc}):\n${out}${err}")
  endif()
endforeach()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}:\n${out}${err}")
endif()

execute_process(COMMAND ${EMULATOR} ${PROGRAM} --server-dir ${SERVER_DIR} --plugin ${UNFOLLOWED}
                        --clock 2026-12-20T00:00:00 --simulate 1h
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
set(reason "its clock cannot follow the server's simulated clock: it reads the clock through "
           "GetLocalTime, which the server's clock does not answer")
string(CONCAT reason ${reason})
string(FIND "${out}${err}" "${reason}" found)
if(found EQUAL -1 OR rc EQUAL 0)
  message(FATAL_ERROR "no refusal of a library reading GetLocalTime (status ${rc}):\n${out}${err}")
endif()
