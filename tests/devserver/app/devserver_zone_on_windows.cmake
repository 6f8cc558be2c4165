# The zone of the Windows program under Wine: without TZ the start line and the chart name the
# Windows zone; a TZ, which Windows' C runtime reads with US summer time whatever its text, is
# named with what the runtime makes of it, warned of, and fails --check --strict.
# cmake -DEMULATOR=<emulator> -DPROGRAM=<exe> -DSERVER_DIR=<dir> -DINPUT=<file of console
# lines> -DOUT_DIR=<folder> -P this.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})

function(run_server tz)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TZ ${tz} ${EMULATOR} ${PROGRAM}
                          --server-dir ${SERVER_DIR} --run-for 1 --chart ${OUT_DIR}/zone.svg
                  INPUT_FILE ${INPUT} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc
                  TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${tz}: exit status ${rc}:\n${out}")
  endif()
  file(READ ${OUT_DIR}/zone.svg chart)
  set(out "${out}" PARENT_SCOPE)
  set(chart "${chart}" PARENT_SCOPE)
endfunction()

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: nothing matching ${pattern} in:\n${text}")
  endif()
endfunction()

run_server("")
expect("${out}" "local time [^\n]* \\(Windows zone [^\n,]+, TZ unset\\)" "start line")
expect("${chart}" "Day number players see, the Windows zone [^<]+ \\(TZ unset\\)" "chart")
if(out MATCHES "warning")
  message(FATAL_ERROR "a warning without TZ:\n${out}")
endif()

set(us_dates "with summer time from the second Sunday of March to the first Sunday of November")
foreach(tz "TZ=CET-1CEST,M3.5.0,M10.5.0/3;UTC\\+01:00" "TZ=Europe/Paris;UTC\\+00:00")
  list(GET tz 0 setting)
  list(GET tz 1 offset)
  run_server(${setting})
  expect("${out}" "\\[warning\\] TZ \"[^\n]*\" is read by Windows' C runtime, the plugin's, as ${offset} ${us_dates}" "${setting}")
  expect("${chart}" "as Windows&apos; C runtime reads it, ${offset} ${us_dates}" "${setting} chart")
  foreach(strict "" "--strict")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${setting} ${EMULATOR} ${PROGRAM}
                            --server-dir ${SERVER_DIR} --check ${strict}
                    OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE rc TIMEOUT 60)
    if(strict STREQUAL "" AND NOT rc EQUAL 0 OR strict STREQUAL "--strict" AND NOT rc EQUAL 1)
      message(FATAL_ERROR "${setting} --check ${strict}: exit status ${rc}:\n${report}")
    endif()
    expect("${report}" "\n  TZ \"[^\n]*\" is read by Windows' C runtime" "${setting} --check")
  endforeach()
endforeach()
