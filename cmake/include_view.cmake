# horolane_include_view(TARGET SCOPE FOLDER...)
#
# A target reads only what its include directories show it, and the tree has no include root
# of its own: a folder is shown to a target through a "view", a folder of the build tree named
# for the target that holds one symbolic link per FOLDER (a path below the source root) under
# that same path. The headers keep the spelling of their place in the tree
# (#include "devserver/rcon/guard.h"), while any folder the view does not link is simply not
# there, so an include against the one-way order fails with "No such file". With SCOPE PUBLIC
# the view goes to the target's dependants with its link, so each library links only its own
# folder and reaches the earlier ones through the libraries it links. Symbolic links need a
# build machine that has them: the plugin and the interface use plain include folders
# instead, to build with any compiler on Windows.
function(horolane_include_view target scope)
  set(view ${CMAKE_BINARY_DIR}/include-views/${target})
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "horolane_include_view(${target}): no folder ${folder} in the tree")
    endif()
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${view}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${view})
endfunction()
