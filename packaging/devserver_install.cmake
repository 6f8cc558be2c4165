# The development server as its Debian package lays it out: the program on PATH, the plugin and
# the stand-in host's libraries in a folder of their own, where the program looks when no
# --plugin is given (HOROLANE_INSTALLED_PLUGIN, set in this folder's CMakeLists.txt), and the
# example server with the documentation.
set_target_properties(horolane-devserver PROPERTIES INSTALL_RPATH "$ORIGIN/${HOROLANE_BIN_TO_LIBS}")
install(TARGETS horolane-devserver RUNTIME DESTINATION ${HOROLANE_DEVSERVER_BIN_DIR}
        COMPONENT devserver)
install(TARGETS Horolane standin_host standin_crt LIBRARY DESTINATION ${HOROLANE_DEVSERVER_LIB_DIR}
        COMPONENT devserver)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/server
        DESTINATION ${HOROLANE_DEVSERVER_DOC_DIR}/examples COMPONENT devserver)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${HOROLANE_DEVSERVER_DOC_DIR}
        RENAME copyright COMPONENT devserver)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${HOROLANE_DEVSERVER_DOC_DIR} COMPONENT devserver)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${HOROLANE_DEVSERVER_DOC_DIR}/docs
        COMPONENT devserver)
