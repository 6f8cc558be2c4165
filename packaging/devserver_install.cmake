# The development server as its Debian package lays it out: the program on PATH, the plugin and
# the stand-in host's libraries in a folder of their own, where the program looks when no
# --plugin is given (HOROLANE_INSTALLED_PLUGIN, set in this folder's CMakeLists.txt), the
# example server as a configuration of the package under /etc, the example configurations as
# data, the manual page made from --help, and the documentation.
set_target_properties(horolane-devserver PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_libs}")
install(TARGETS horolane-devserver RUNTIME DESTINATION ${HOROLANE_DEVSERVER_BIN_DIR}
        COMPONENT devserver)
install(TARGETS Horolane standin_host standin_crt LIBRARY DESTINATION ${HOROLANE_DEVSERVER_LIB_DIR}
        COMPONENT devserver)
# Absolute, under the package's DESTDIR (CPACK_SET_DESTDIR, packages.cmake); dpkg keeps an
# edited config.json there at an upgrade, or asks.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/server DESTINATION ${HOROLANE_DEVSERVER_CONF_DIR}
        COMPONENT devserver)
set(HOROLANE_DEVSERVER_CONFFILES
    ${HOROLANE_DEVSERVER_CONF_DIR}/server/${HOROLANE_PLUGIN_FOLDER}/config.json)
install(FILES ${HOROLANE_EXAMPLE_CONFIGS} DESTINATION ${HOROLANE_DEVSERVER_DATA_DIR}/examples
        COMPONENT devserver)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${HOROLANE_DEVSERVER_DOC_DIR}
        RENAME copyright COMPONENT devserver)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${HOROLANE_DEVSERVER_DOC_DIR} COMPONENT devserver)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${HOROLANE_DEVSERVER_DOC_DIR}/docs
        COMPONENT devserver)

# horolane-devserver(1), from the built program's --help by help2man, with the installed
# defaults in place of the build tree's. Built with the program when help2man is there (the
# Makefile's release list installs it); the package is made only with it.
find_program(HOROLANE_HELP2MAN help2man)
if(HOROLANE_HELP2MAN)
  set(man_page ${CMAKE_CURRENT_BINARY_DIR}/horolane-devserver.1.gz)
  add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HOROLANE_HELP2MAN} -DPROGRAM=$<TARGET_FILE:horolane-devserver>
            -DVERSION=${PROJECT_VERSION} -DOUTPUT=${man_page}
            "-DBUILT_SERVER_DIR=${PROJECT_SOURCE_DIR}/examples/server"
            "-DBUILT_PLUGIN=$<TARGET_FILE:Horolane>"
            "-DINSTALLED_SERVER_DIR=${HOROLANE_DEVSERVER_CONF_DIR}/server"
            "-DINSTALLED_PLUGIN=/usr/${HOROLANE_DEVSERVER_LIB_DIR}/$<TARGET_FILE_NAME:Horolane>"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/man_page.cmake
    DEPENDS horolane-devserver ${CMAKE_CURRENT_SOURCE_DIR}/man_page.cmake
    COMMENT "horolane-devserver(1) from --help" VERBATIM)
  add_custom_target(horolane_man_page ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION share/man/man1 COMPONENT devserver)
else()
  message(STATUS "help2man not found: no manual page (make release installs it)")
endif()
