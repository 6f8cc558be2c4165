# The second host as a package: Horolane::host is its one library, with its headers and the
# spdlog its sinks are built with. Written by hand; the prefix is where this file lies.
include(CMakeFindDependencyMacro)
if(NOT TARGET spdlog::spdlog)
  find_dependency(spdlog 1.10)
endif()

get_filename_component(_second_host_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET Horolane::host)
  add_library(Horolane::host SHARED IMPORTED)
  set_target_properties(Horolane::host PROPERTIES
    IMPORTED_LOCATION "${_second_host_prefix}/lib/libsecond_host.so"
    INTERFACE_INCLUDE_DIRECTORIES "${_second_host_prefix}/include"
    INTERFACE_LINK_LIBRARIES spdlog::spdlog)
endif()
unset(_second_host_prefix)
