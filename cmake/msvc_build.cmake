# What a build with a Microsoft-style front end (Microsoft's cl, or clang-cl) needs. Such a
# build is the plugin's for a real server, whose host is built with Microsoft's C++: the host
# passes std::function, std::string and std::shared_ptr to the plugin, frees what the plugin
# allocates and the other way round, so both must share one standard library and one heap.

# Only the plugin is built this way, against the host it loads into; the stand-in, the
# development server and the tests are built with GCC, Clang or MinGW-w64.
if(NOT HOROLANE_HOST_DIR)
  message(FATAL_ERROR
    "With a Microsoft-style compiler (${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}) "
    "only the plugin is built, against the host it loads into: give that host's package as "
    "-DHOROLANE_HOST_DIR=<prefix>, e.g. cmake --preset msvc-plugin "
    "-DHOROLANE_HOST_DIR=C:/path/to/package (docs/porting.md, \"Building with Microsoft's "
    "compiler\")")
endif()
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  message(FATAL_ERROR "The game's server and its host are 64-bit: configure for x64 "
                      "(-A x64 with a Visual Studio generator, or a 64-bit developer prompt)")
endif()
if(HOROLANE_SANITIZE)
  message(FATAL_ERROR "HOROLANE_SANITIZE is for GCC's and Clang's sanitizer builds")
endif()

# The host's C runtime: the DLL one of a release build (/MD). A static runtime (/MT) would give
# the plugin a heap of its own, and a debug one (/MDd) other layouts of the standard library's
# objects as well. Selected through CMake's abstraction (CMP0091, NEW from CMake 3.15, which
# this tree requires and more); pinned for every configuration, Debug included.
set(HOROLANE_MSVC_RUNTIME MultiThreadedDLL)
if(DEFINED CMAKE_MSVC_RUNTIME_LIBRARY AND NOT CMAKE_MSVC_RUNTIME_LIBRARY STREQUAL
                                          HOROLANE_MSVC_RUNTIME)
  message(FATAL_ERROR
    "CMAKE_MSVC_RUNTIME_LIBRARY is ${CMAKE_MSVC_RUNTIME_LIBRARY}: the plugin must use the "
    "host's C runtime, ${HOROLANE_MSVC_RUNTIME} (/MD): leave the variable unset "
    "(-UCMAKE_MSVC_RUNTIME_LIBRARY)")
endif()
set(CMAKE_MSVC_RUNTIME_LIBRARY ${HOROLANE_MSVC_RUNTIME})
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  message(WARNING
    "A Debug build of the plugin: it is built unoptimised but still on the release C runtime "
    "(/MD, without _DEBUG), as the host's Release build needs; a debug runtime (/MDd) would not "
    "load safely into it. Ship a Release build.")
endif()

# C++ exceptions, with functions of C linkage taken never to throw (the default, made
# explicit: the entry piece is written for it, plugin/lifecycle/entry.h); sources and literals
# as UTF-8, which fmt needs of Microsoft's compiler.
add_compile_options(/EHsc /utf-8)
