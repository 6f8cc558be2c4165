# horolane-devserver --version: its own version, and the plugin's as the library file records
# it, or why it records none. cmake [-DEMULATOR=<emulator>] -DPROGRAM=<devserver>
# -DVERSION=<project's> -DPLUGIN=<plugin> -DUNVERSIONED=<another library>
# -DNOT_A_LIBRARY=<a text file> -P this.
function(expect_versions plugin_args plugin_line)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} --version ${plugin_args}
                  OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REGEX REPLACE "[.]" "[.]" version "${VERSION}")
  set(expected "^horolane-devserver ${version}\nplugin ${plugin_line}\n$")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "--version ${plugin_args} (${rc}) is not ${expected}:\n${out}${errors}")
  endif()
endfunction()

string(REGEX REPLACE "[.]" "[.]" version "${VERSION}")
get_filename_component(plugin_name ${PLUGIN} NAME)
expect_versions("" "${version} \\([^\n]*${plugin_name}\\)")
expect_versions("--plugin;${PLUGIN}" "${version} \\([^\n]*${plugin_name}\\)")
expect_versions("--plugin;${UNVERSIONED}" "unknown \\([^\n]*\\): records no version [^\n]*")
expect_versions("--plugin;${PLUGIN}.missing" "unknown \\([^\n]*\\): cannot open it[^\n]*")
expect_versions("--plugin;${NOT_A_LIBRARY}"
                "unknown \\([^\n]*\\): (not an ELF library|cannot open it as a library)[^\n]*")
