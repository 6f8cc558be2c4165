# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the
# posix thread model, which std::thread and std::mutex need). Executables run under Wine:
# test discovery at build time and CTest alike go through the emulator below.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HOROLANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HOROLANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HOROLANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${HOROLANE_MINGW}-windres)
set(CMAKE_OBJDUMP ${HOROLANE_MINGW}-objdump CACHE FILEPATH "")

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${HOROLANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A Wine prefix of the build's own, made on first use, so that no run touches the user's and
# a clean build starts from a fresh one. Nothing may ask a question or open a window: no
# display, no Mono or Gecko installers, no debug channels.
set(HOROLANE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of this build")
find_program(HOROLANE_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT HOROLANE_WINE)
  set(HOROLANE_WINE wine)
endif()
find_program(HOROLANE_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine
             NO_CMAKE_FIND_ROOT_PATH)
# Without its preloader, now and then a Wine program dies before its first line
# (docs/windows.md says why).
get_filename_component(HOROLANE_WINE_DIR ${HOROLANE_WINE} DIRECTORY)
if(HOROLANE_WINE_DIR AND NOT EXISTS ${HOROLANE_WINE_DIR}/wine64-preloader)
  message(WARNING "${HOROLANE_WINE_DIR}/wine64-preloader is missing (Debian: wine64-preloader): "
                  "about one Wine program in 5000 will end at once with status 1")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    WINEPREFIX=${HOROLANE_WINEPREFIX} WINEDEBUG=-all
    ${CMAKE_CURRENT_LIST_DIR}/wine_dll_overrides.sh ${HOROLANE_WINE})
