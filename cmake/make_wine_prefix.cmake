# Makes the Wine prefix: cmake -DEMULATOR=<the emulator's command> -DSTAMP=<file in the
# prefix> -DLOG=<file> -P this.
# Wine's services start with the prefix and outlive wineboot; with its output going to a
# file they hold no pipe of the build's, which would otherwise wait for them to end.
execute_process(COMMAND ${EMULATOR} wineboot --init
                INPUT_FILE /dev/null OUTPUT_FILE ${LOG} ERROR_FILE ${LOG}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot failed (${result}), see ${LOG}")
endif()
file(TOUCH ${STAMP})
