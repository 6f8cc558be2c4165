# The libraries for configuring the plugin with clang-cl on Debian (cmake/clang-cl.cmake), read
# by the first project() (CMAKE_PROJECT_TOP_LEVEL_INCLUDES). Debian's spdlog package describes
# a Linux library, which a Windows target cannot link, so spdlog is given here as a real
# server's host package gives it: a spdlog::spdlog target, which the tree then takes as it is.
# This one is spdlog in its header-only form over Debian's headers, as the MinGW-w64 build
# uses it; nothing is compiled with it here. nlohmann json is found as on Linux.
if(NOT TARGET spdlog::spdlog)
  add_library(spdlog::spdlog INTERFACE IMPORTED)
  set_target_properties(spdlog::spdlog PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES /usr/include
    INTERFACE_COMPILE_DEFINITIONS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
endif()
