# horolane-devserver(1): help2man over the built program's --help, the build tree's default
# paths replaced by the package's, compressed as Debian keeps manual pages (gzip -n: no name
# or time inside, so the same program gives the same bytes). cmake -DHELP2MAN=<help2man>
# -DPROGRAM=<devserver> -DVERSION=<version> -DOUTPUT=<page.1.gz> -DBUILT_SERVER_DIR=...
# -DBUILT_PLUGIN=... -DINSTALLED_SERVER_DIR=... -DINSTALLED_PLUGIN=... -P this.
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
          --name "preview and drive the Horolane game-server plugin in a stand-in server"
          --version-string ${VERSION} ${PROGRAM}
  OUTPUT_VARIABLE page ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR page STREQUAL "")
  message(FATAL_ERROR "help2man ${PROGRAM} failed (${rc}): ${errors}")
endif()
string(REPLACE "${BUILT_SERVER_DIR}" "${INSTALLED_SERVER_DIR}" page "${page}")
string(REPLACE "${BUILT_PLUGIN}" "${INSTALLED_PLUGIN}" page "${page}")
get_filename_component(plain ${OUTPUT} NAME_WLE)
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(WRITE ${folder}/${plain} "${page}")
execute_process(COMMAND gzip -n -9 -f ${folder}/${plain} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${folder}/${plain} failed (${rc})")
endif()
