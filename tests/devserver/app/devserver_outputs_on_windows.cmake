# The live outputs of the Windows program under Wine: a timeline written as the run goes and a
# chart put in place at its end, twice over, so that the second run replaces the first's files
# whole and leaves nothing beside them. cmake -DEMULATOR=<emulator> -DPROGRAM=<exe>
# -DSERVER_DIR=<dir> -DINPUT=<file of console lines> -DOUT_DIR=<empty folder> -P this.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(run first second)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} --server-dir ${SERVER_DIR} --tick-ms 50
                          --run-for 1 --chart ${OUT_DIR}/week.svg --timeline ${OUT_DIR}/live.csv
                  INPUT_FILE ${INPUT} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc
                  TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${run} run: exit status ${rc}:\n${out}")
  endif()
  file(READ ${OUT_DIR}/week.svg chart)
  if(NOT chart MATCHES "^<svg " OR NOT chart MATCHES "</svg>\n$")
    message(FATAL_ERROR "${run} run: the chart is not whole:\n${chart}\n${out}")
  endif()
  file(READ ${OUT_DIR}/live.csv timeline)
  string(REGEX MATCHALL "[^\n]*,console,42\n" console_rows "${timeline}")
  list(LENGTH console_rows count)
  if(NOT timeline MATCHES "^local_time,writer,day_number\n" OR NOT count EQUAL 1)
    message(FATAL_ERROR "${run} run: the timeline is not this run's alone:\n${timeline}")
  endif()
  file(GLOB left ${OUT_DIR}/.*.partial ${OUT_DIR}/*.partial)
  if(left)
    message(FATAL_ERROR "${run} run left ${left}")
  endif()
endforeach()

# A timeline onto the file standard output goes to would have its rows cut into the log's
# lines: refused, as on Linux, and the file holds nothing of the run but the refusal's absence.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --server-dir ${SERVER_DIR} --run-for 1
                        --timeline ${OUT_DIR}/run.log
                INPUT_FILE ${INPUT} OUTPUT_FILE ${OUT_DIR}/run.log ERROR_VARIABLE errors
                RESULT_VARIABLE rc TIMEOUT 60)
file(READ ${OUT_DIR}/run.log log)
if(rc EQUAL 0 OR NOT errors MATCHES "run.log is where standard output goes" OR log MATCHES "local_time,")
  message(FATAL_ERROR "a timeline on standard output: exit status ${rc}:\n${errors}\n${log}")
endif()
