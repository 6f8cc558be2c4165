# The development server's end-to-end tests, built a second time to start the Windows program
# of HOROLANE_WINDOWS_BUILD under Wine in the Linux one's place, with the Windows plugin and
# library beside it. Each test either runs so or is named, with its reason, in
# tests/windows/linux_only.txt. Included from tests/devserver/CMakeLists.txt.
set(HOROLANE_WINE_PROGRAM /usr/lib/wine/wine64 CACHE FILEPATH "Wine, for the Windows program")
set(HOROLANE_WINE_PREFIX ${HOROLANE_WINDOWS_BUILD}/wineprefix)
set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/wine_program.sh)
configure_file(${PROJECT_SOURCE_DIR}/tests/windows/wine_program.sh.in ${wrapper}
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)

get_target_property(testing_sources horolane_testing SOURCES)
get_target_property(testing_dir horolane_testing SOURCE_DIR)
list(TRANSFORM testing_sources PREPEND ${testing_dir}/)
add_library(horolane_testing_on_wine STATIC ${testing_sources})
target_link_libraries(horolane_testing_on_wine PUBLIC horolane_testing_headers Threads::Threads)
target_compile_definitions(horolane_testing_on_wine PUBLIC
  HOROLANE_TESTED_ON_WINE
  HOROLANE_DEVSERVER="${wrapper}"
  HOROLANE_PLUGIN_PATH="${HOROLANE_WINDOWS_BUILD}/bin/Horolane.dll")

add_executable(devserver_e2e_tests_on_wine ${DEVSERVER_E2E_SOURCES})
target_link_libraries(devserver_e2e_tests_on_wine PRIVATE tests_headers horolane_testing_on_wine
                      GTest::gtest_main nlohmann_json::nlohmann_json)
target_compile_definitions(devserver_e2e_tests_on_wine PRIVATE
  HOROLANE_NOT_THE_PLUGIN_PATH="${HOROLANE_WINDOWS_BUILD}/bin/not_the_plugin.dll"
  # Its load waits for a POSIX signal, and the tests that use it are Linux's alone.
  HOROLANE_STALLING_LIBRARY_PATH="")

# One test a line, "Suite.Name  # why", or a pattern of gtest's filter.
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/windows/linux_only.txt entries)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/tests/windows/linux_only.txt)
set(linux_only "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "#.*" "" entry "${entry}")
  string(STRIP "${entry}" entry)
  if(entry)
    list(APPEND linux_only ${entry})
  endif()
endforeach()
list(JOIN linux_only ":" filter)
# Each start of the program under Wine costs a fraction of a second more than on Linux: the 40
# checks of CheckBounds.AFileRewrittenDuringTheCheckIsReportedAsOneReading take some 100 s.
gtest_discover_tests(devserver_e2e_tests_on_wine TEST_PREFIX "OnWine." DISCOVERY_TIMEOUT 60
                     NO_PRETTY_VALUES TEST_FILTER "-${filter}"
                     PROPERTIES TIMEOUT 300 LABELS wine)
