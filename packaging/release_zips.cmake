# The install components of the two Windows zips, which `make release` packs with make_zip.py
# (packaging/make_zip.py BUILD RELEASE_DIR): the same rules serve a maintainer's build with
# another compiler, whose compiler the texts then name.
#
# Horolane-VERSION-windows-x64.zip, the plugin, to be extracted into a server's folder
# (components plugin_library, release_text): ArkApi/Plugins/Horolane/ with the DLL, the
# default settings as config.default.json, the examples and the texts. It holds no config.json:
# that file is the administrator's, and an extractor that does not ask would replace it at
# every update. The first install copies config.default.json to config.json (INSTALL.txt).
#
# Horolane-VERSION-windows-x64-preview.zip, the tools to check and preview a configuration
# (component preview): everything inside horolane-preview/, so that extracted into a server's
# folder it replaces nothing of the server, whose plugin host is also named version.dll.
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
development server of this project (the preview package). A real game server's plugin
host is built with Microsoft's C++, and a DLL of another compiler does not load there:
for a real server, build Horolane.dll with Microsoft's C++ against the host's own SDK
(docs/porting.md and docs/install.md in Horolane's sources).")
endif()

# Text for Windows: CR LF throughout, whatever the sources' line ends.
set(release_text_dir ${CMAKE_CURRENT_BINARY_DIR}/release)
# (configure_file's NEWLINE_STYLE leaves the line ends of a multi-line value as they are.)
function(horolane_windows_text source name)
  configure_file(${source} ${release_text_dir}/lf/${name} @ONLY NEWLINE_STYLE LF)
  file(READ ${release_text_dir}/lf/${name} text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${release_text_dir}/${name} "${text}")
endfunction()

horolane_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/release/README.txt.in README.txt)
horolane_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/release/INSTALL.txt.in INSTALL.txt)
horolane_windows_text(${PROJECT_SOURCE_DIR}/CHANGELOG.md CHANGELOG.txt)
horolane_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
horolane_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/config.json config.default.json)
set(example_texts)
foreach(example IN LISTS HOROLANE_EXAMPLE_CONFIGS)
  get_filename_component(name ${example} NAME)
  horolane_windows_text(${example} examples/${name})
  list(APPEND example_texts ${release_text_dir}/examples/${name})
endforeach()

install(TARGETS Horolane RUNTIME DESTINATION ${HOROLANE_PLUGIN_FOLDER}
        COMPONENT plugin_library EXCLUDE_FROM_ALL)
install(FILES ${release_text_dir}/README.txt ${release_text_dir}/INSTALL.txt
              ${release_text_dir}/CHANGELOG.txt ${release_text_dir}/LICENSE.txt
              ${release_text_dir}/config.default.json
        DESTINATION ${HOROLANE_PLUGIN_FOLDER} COMPONENT release_text EXCLUDE_FROM_ALL)
install(FILES ${example_texts} DESTINATION ${HOROLANE_PLUGIN_FOLDER}/examples
        COMPONENT release_text EXCLUDE_FROM_ALL)

# The preview. MinGW-w64's C++ and thread runtimes are linked into every module
# (cmake/mingw_build.cmake), so the program needs no DLL but Windows' own and the stand-in
# host's; check_release.sh checks the imports of what the zip holds.
# A build of the plugin alone (against a host package) has no preview to pack.
if(NOT TARGET horolane-devserver OR NOT TARGET standin_host)
  return()
endif()
set(preview_dir horolane-preview)
set(HOROLANE_PREVIEW_RUNTIME_LINES "")
horolane_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/release/PREVIEW-README.txt.in
                      preview/README.txt)
horolane_windows_text(${PROJECT_SOURCE_DIR}/examples/server/${HOROLANE_PLUGIN_FOLDER}/config.json
                      preview/config.json)
install(TARGETS horolane-devserver standin_host RUNTIME DESTINATION ${preview_dir}
        COMPONENT preview EXCLUDE_FROM_ALL)
install(TARGETS Horolane RUNTIME DESTINATION ${preview_dir}/plugin COMPONENT preview
        EXCLUDE_FROM_ALL)
install(FILES ${release_text_dir}/preview/README.txt ${release_text_dir}/LICENSE.txt
        DESTINATION ${preview_dir} COMPONENT preview EXCLUDE_FROM_ALL)
install(FILES ${release_text_dir}/preview/config.json
        DESTINATION ${preview_dir}/example-server/${HOROLANE_PLUGIN_FOLDER}
        COMPONENT preview EXCLUDE_FROM_ALL)
