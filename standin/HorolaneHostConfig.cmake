# The stand-in host as a package: find_package(HorolaneHost) gives Horolane::host, the one
# target a plugin links to reach its host (interface headers, engine types, the host's library
# and, on Linux, the C runtime's stand-ins that the host process owns).
include(CMakeFindDependencyMacro)
# The host's sinks are spdlog's. On Linux the package names the spdlog its library is linked
# with (a build that already has a spdlog target keeps it); the Windows package was built with
# MinGW-w64 from spdlog's header-only form on the build machine, which the plugin's MinGW build
# gives itself (cmake/mingw_build.cmake).
if(NOT WIN32 AND NOT TARGET spdlog::spdlog)
  find_dependency(spdlog 1.10)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/HorolaneHostTargets.cmake)
