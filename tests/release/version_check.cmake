# horolane-devserver --version: its own version, and the plugin's as the library file records
# it, status 0; or why it records none, status 1. cmake [-DEMULATOR=<emulator>]
# -DPROGRAM=<devserver> -DVERSION=<project's> -DPLUGIN=<plugin> -DUNVERSIONED=<another library>
# -DNOT_A_LIBRARY=<a text file> -DWORK=<scratch folder> -P this.
function(expect_versions plugin_args expected_rc plugin_line)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} --version ${plugin_args}
                  OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REGEX REPLACE "[.]" "[.]" version "${VERSION}")
  set(expected "^horolane-devserver ${version}\nplugin ${plugin_line}\n$")
  if(NOT rc EQUAL expected_rc OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "--version ${plugin_args} (status ${rc}, not ${expected_rc}) is not ${expected}:\n${out}${errors}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The plugin cut at half its length: its headers are there, the rest is not.
file(SIZE ${PLUGIN} size)
math(EXPR half "${size} / 2")
# (CMake writes no raw bytes; the build machine's head does.)
execute_process(COMMAND head -c ${half} ${PLUGIN} OUTPUT_FILE ${WORK}/cut COMMAND_ERROR_IS_FATAL ANY)

string(REGEX REPLACE "[.]" "[.]" version "${VERSION}")
get_filename_component(plugin_name ${PLUGIN} NAME)
expect_versions("" 0 "${version} \\([^\n]*${plugin_name}\\)")
expect_versions("--plugin;${PLUGIN}" 0 "${version} \\([^\n]*${plugin_name}\\)")
expect_versions("--plugin;${UNVERSIONED}" 1 "unknown \\([^\n]*\\): records no version [^\n]*")
expect_versions("--plugin;${PLUGIN}.missing" 1 "unknown \\([^\n]*\\): cannot open it[^\n]*")
expect_versions("--plugin;${NOT_A_LIBRARY}" 1 "unknown \\([^\n]*\\): not a library [^\n]*")
expect_versions("--plugin;${WORK}" 1 "unknown \\([^\n]*\\): not a regular file")
expect_versions("--plugin;${WORK}/cut" 1 "unknown \\([^\n]*\\): it is cut short [^\n]*")
