# `cmake --install BUILD --component plugin --prefix SERVER_DIR`: the plugin where a real
# server's host looks for it, SERVER_DIR/ArkApi/Plugins/Horolane/, and a default config.json
# (every policy off) beside it only where none is.
set(HOROLANE_PLUGIN_FOLDER ArkApi/Plugins/Horolane)

# The libraries of a Linux host are found beside the plugin, as in the development server's
# package; in a server's folder the host has loaded them already.
set_target_properties(Horolane PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS Horolane
        RUNTIME DESTINATION ${HOROLANE_PLUGIN_FOLDER} COMPONENT plugin
        LIBRARY DESTINATION ${HOROLANE_PLUGIN_FOLDER} COMPONENT plugin
        # The import library of a DLL that exports nothing serves no one.
        ARCHIVE DESTINATION lib COMPONENT plugin_import_library EXCLUDE_FROM_ALL)
install(CODE "set(HOROLANE_DEFAULT_CONFIG \"${CMAKE_CURRENT_SOURCE_DIR}/config.json\")
  set(HOROLANE_PLUGIN_FOLDER \"${HOROLANE_PLUGIN_FOLDER}\")"
        COMPONENT plugin)
install(SCRIPT install_default_config.cmake COMPONENT plugin)
