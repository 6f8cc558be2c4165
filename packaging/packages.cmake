# The packages of `make release`:
# - a Windows build: the two zips of release_zips.cmake, made by make_zip.py from install
#   components (not CPack, whose archives list folders twice and carry the build's times);
# - a Linux build (CPack; `cpack` in a build folder): the Debian package horolane-devserver,
#   the development server with the plugin it loads.
set(CPACK_PACKAGE_NAME Horolane)
set(CPACK_PACKAGE_VENDOR "The Horolane developers")
set(CPACK_PACKAGE_CONTACT "The Horolane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Sets the game's day number by command and keeps it to a rule")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The build keeps its debug information; what ships does not need it.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  include(release_zips.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL devserver)
  set(CPACK_DEBIAN_DEVSERVER_PACKAGE_NAME horolane-devserver)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The example server lies under /etc, outside the prefix.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
  if(HOROLANE_DEVSERVER_CONFFILES)
    list(JOIN HOROLANE_DEVSERVER_CONFFILES "\n" conffiles)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles "${conffiles}\n")
    set(CPACK_DEBIAN_DEVSERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  endif()
  # The stand-in host's libraries are the package's own, beside the plugin.
  if(TARGET standin_host)
    get_target_property(standin_folder standin_host BINARY_DIR)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${standin_folder})
  endif()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "development server for the Horolane game-server plugin")
  set(CPACK_DEBIAN_DEVSERVER_DESCRIPTION
      "horolane-devserver loads the Horolane plugin into a stand-in game server, driven from a
console and over RCON, on a clock that may start at any local time, run faster, or play days
in virtual time. It previews a config.json before a real server reads it (--check,
--simulate). The plugin it loads is in /usr/lib/horolane; the example server it runs on by default
is in /etc/horolane-devserver/server, whose config.json an upgrade keeps when edited;
example configurations, one per policy, are in /usr/share/horolane-devserver/examples.")
  include(CPack)
endif()
