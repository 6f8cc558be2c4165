# Run by `cmake --install` for the plugin component, after the library is in place. The
# configuration beside the plugin is the administrator's: an install or an update lays the
# default (every policy off) only where there is none, and never touches one that is there.
# HOROLANE_DEFAULT_CONFIG and HOROLANE_PLUGIN_FOLDER (relative to the prefix) are set by the
# install code before it.
set(target_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${HOROLANE_PLUGIN_FOLDER}")
# A link counts as a file, even a dangling one: it is the administrator's own arrangement.
if(EXISTS "${target_folder}/config.json" OR IS_SYMLINK "${target_folder}/config.json")
  message(STATUS "Kept: ${target_folder}/config.json (an existing configuration is never replaced)")
  return()
endif()
# file(INSTALL) puts DESTDIR before the prefix itself, and records the file in the manifest.
file(INSTALL "${HOROLANE_DEFAULT_CONFIG}"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${HOROLANE_PLUGIN_FOLDER}")
