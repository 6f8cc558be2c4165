# The packages of `make release` (CPack; `cpack` in a build folder):
# - a Windows build: Horolane-VERSION-windows-x64.zip, to be extracted into a server's folder:
#   the plugin component's ArkApi/Plugins/Horolane/ (the DLL, the default config.json) with the
#   licence and an install text that names the compiler beside them;
# - a Linux build: the Debian package horolane-devserver, the development server with the
#   plugin it loads.
set(CPACK_PACKAGE_NAME Horolane)
set(CPACK_PACKAGE_VENDOR "The Horolane developers")
set(CPACK_PACKAGE_CONTACT "The Horolane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Sets the game's day number by command and keeps it to a rule")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The build keeps its debug information; what ships does not need it.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(HOROLANE_COMPILER "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
  if(MINGW)
    string(APPEND HOROLANE_COMPILER " (MinGW-w64)")
  endif()
  if(MSVC)
    set(HOROLANE_COMPILER_NOTE
        "It loads into a server whose plugin host is built with Microsoft's C++ too.")
  else()
    set(HOROLANE_COMPILER_NOTE
        "It loads only into a plugin host built with that same compiler, such as the Windows
development server of this project. A real game server's plugin host is built with
Microsoft's C++, and a DLL of another compiler does not load there: for a real server,
build Horolane.dll with Microsoft's C++ against the host's own SDK (docs/porting.md,
docs/install.md).")
  endif()
  configure_file(INSTALL.txt.in ${CMAKE_CURRENT_BINARY_DIR}/INSTALL.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/INSTALL.txt
          DESTINATION ${HOROLANE_PLUGIN_FOLDER} COMPONENT release_text EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Horolane-${PROJECT_VERSION}-windows-x64)
  # One archive of these components, whose root is the server's folder.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL plugin release_text)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL devserver)
  set(CPACK_DEBIAN_DEVSERVER_PACKAGE_NAME horolane-devserver)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
--simulate). The plugin it loads is in /usr/lib/horolane, an example server in
/usr/share/doc/horolane-devserver/examples.")
endif()
include(CPack)
