# What only the MinGW-w64 cross build of this machine needs; a Windows build with another
# compiler (a port's, with the host's own SDK) reads none of it:
# - the libraries, from Debian's packages: Debian ships no MinGW builds of them, so the
#   header-only ones are used from the build machine's headers (spdlog and fmt in their
#   header-only modes) and GoogleTest is built here from its source package;
# - every module linked with -static, and without the link's time in its PE header, so that
#   the same tree gives the same bytes;
# - the plugin's link options for GNU ld (HOROLANE_MINGW_PLUGIN_LINK_OPTIONS);
# - the output folder and the Wine prefix in which the programs run.

# Only these folders of /usr/include, never the whole of it: the rest are the build
# machine's C library headers, which must not shadow MinGW's.
set(HOROLANE_HEADERS_DIR ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${HOROLANE_HEADERS_DIR})
foreach(entry spdlog fmt nlohmann asio asio.hpp CLI)
  if(EXISTS /usr/include/${entry})
    file(CREATE_LINK /usr/include/${entry} ${HOROLANE_HEADERS_DIR}/${entry} SYMBOLIC)
  endif()
endforeach()

foreach(header nlohmann/json.hpp spdlog/spdlog.h fmt/format.h)
  if(NOT EXISTS ${HOROLANE_HEADERS_DIR}/${header})
    message(FATAL_ERROR "${header} is missing: install the Debian packages `make test-windows` names")
  endif()
endforeach()

add_library(debian_headers INTERFACE)
target_include_directories(debian_headers SYSTEM INTERFACE ${HOROLANE_HEADERS_DIR})

add_library(nlohmann_json::nlohmann_json ALIAS debian_headers)

# Debian's spdlog is configured for an external fmt (its tweakme.h says so). Imported, as
# find_package would give it; a host package that brings its own spdlog keeps it.
if(NOT TARGET spdlog::spdlog)
  add_library(spdlog::spdlog INTERFACE IMPORTED)
  target_link_libraries(spdlog::spdlog INTERFACE debian_headers)
  target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL
                                                      FMT_HEADER_ONLY)
endif()

# CLI11 and asio, header-only too, where the development server looks for them.
set(HOROLANE_CONFIG_DIR ${CMAKE_BINARY_DIR}/debian-cmake)
file(WRITE ${HOROLANE_CONFIG_DIR}/CLI11Config.cmake
     "if(NOT TARGET CLI11::CLI11)\n"
     "  add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
     "  target_link_libraries(CLI11::CLI11 INTERFACE debian_headers)\n"
     "endif()\n")
if(EXISTS /usr/share/cmake/CLI11/CLI11ConfigVersion.cmake)
  file(COPY /usr/share/cmake/CLI11/CLI11ConfigVersion.cmake DESTINATION ${HOROLANE_CONFIG_DIR})
endif()
set(CLI11_DIR ${HOROLANE_CONFIG_DIR} CACHE PATH "CLI11 from Debian's headers" FORCE)
set(ASIO_INCLUDE_DIR ${HOROLANE_HEADERS_DIR} CACHE PATH "asio from Debian's headers" FORCE)

# Windows finds a program's DLLs beside it: every program and DLL goes into one folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Every module carries its own copy of the C++ and thread runtimes, so that the plugin needs
# nothing beside it but the host and Windows' own libraries.
add_link_options(-static LINKER:--no-insert-timestamp)

# ld exports every symbol of a DLL that marks none for export; the plugin exports nothing.
set(HOROLANE_MINGW_PLUGIN_LINK_OPTIONS -Wl,--exclude-all-symbols -Wl,--no-undefined)

# GoogleTest from Debian's source package, built with its own flags rather than the
# project's warnings.
if(HOROLANE_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/tests AND NOT HOROLANE_HOST_DIR)
  get_property(project_options DIRECTORY PROPERTY COMPILE_OPTIONS)
  set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "")
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "${project_options}")
  foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()

# The Wine prefix, made once before anything runs under Wine: programs started in parallel
# on a prefix that does not exist yet would all try to make it. The stamp lies inside the
# prefix, so that a prefix removed (rm -rf build-windows/wineprefix, for a fresh one) is made
# again here rather than by the first programs of the build's test discovery, all at once.
set(HOROLANE_WINEPREFIX_STAMP ${HOROLANE_WINEPREFIX}/horolane-prefix.made)
add_custom_command(
  OUTPUT ${HOROLANE_WINEPREFIX_STAMP}
  COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
          -DSTAMP=${HOROLANE_WINEPREFIX_STAMP} -DLOG=${CMAKE_BINARY_DIR}/wineprefix.log
          -P ${CMAKE_CURRENT_LIST_DIR}/make_wine_prefix.cmake
  COMMENT "Making the Wine prefix ${HOROLANE_WINEPREFIX}"
  VERBATIM)
add_custom_target(wine_prefix DEPENDS ${HOROLANE_WINEPREFIX_STAMP})
