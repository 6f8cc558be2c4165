# The stand-in host as a package: find_package(HorolaneHost) gives Horolane::host, the one
# target a plugin links to reach its host (interface headers, engine types, the host's library
# and, on Linux, the C runtime's stand-ins that the host process owns).
include(CMakeFindDependencyMacro)
# The host's sinks are spdlog's; a build that brings its own spdlog target keeps it.
if(NOT TARGET spdlog::spdlog)
  find_dependency(spdlog)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/HorolaneHostTargets.cmake)
