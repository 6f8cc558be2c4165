# The plugin's version inside the library file, where it is read without loading the plugin
# (a load runs its entry point, which registers commands and reads config.json):
# - Windows: a version resource, as Explorer and GetFileVersionInfo read it;
# - ELF: a packaging metadata note (the FDO "package metadata for executable files" note that
#   ld writes with --package-metadata), which `readelf -n` prints.
# `horolane-devserver --version` reads either (devserver/app/plugin_version*.cpp).
if(WIN32)
  configure_file(version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/version.rc @ONLY)
  # The resource compiler takes none of the C++ compiler's warning flags, which the directories
  # above add for every language.
  set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "")
  add_library(horolane_version_resource OBJECT ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
  target_sources(Horolane PRIVATE $<TARGET_OBJECTS:horolane_version_resource>)
else()
  # JSON has commas, which LINKER: and -Wl, would split at; -Xlinker hands it over whole.
  set(metadata "{\"name\":\"Horolane\",\"version\":\"${PROJECT_VERSION}\"}")
  target_link_options(Horolane PRIVATE "SHELL:-Xlinker '--package-metadata=${metadata}'")
endif()
