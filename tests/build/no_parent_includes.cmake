# An #include that climbs with ".." steps round the include views (cmake/include_view.cmake):
# it reaches a folder the target was never shown. Every C++ source and header under the tree's
# source folders is read; each such include is named in one line, and any fails the test.
# Run with -DROOT=<the tree>; with -DWRITE_SAMPLE=ON it first writes a sample below ROOT
# (one file that climbs, one that does not) to show that the check refuses it.
set(folders interface plugin standin second_host devserver testing tests bench fuzz packaging
            cmake examples)

if(WRITE_SAMPLE)
  file(WRITE ${ROOT}/devserver/app/climbs.cpp
       "#include \"devserver/app/options.h\"\n#include \"../../plugin/config/narrow_number.h\"\n")
  file(WRITE ${ROOT}/devserver/app/climbs_too.h "#pragma once\n  #  include <../standin/host/served_host.h>\n")
  file(WRITE ${ROOT}/devserver/app/stays.cpp
       "// A comment may say ../ as it likes.\n#include \"devserver/app/options.h\"\n")
endif()

set(globs)
foreach(folder IN LISTS folders)
  foreach(extension IN ITEMS cpp cc h hpp inl)
    list(APPEND globs ${ROOT}/${folder}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE sources ${globs})

set(climbing)
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
  if(lines)
    file(RELATIVE_PATH shown ${ROOT} ${source})
    list(GET lines 0 first)
    string(STRIP "${first}" first)
    list(APPEND climbing "${shown}: ${first}: an include with \"..\" steps round the include views")
  endif()
endforeach()

# One plain line each (an error's text would be wrapped), then the failure.
foreach(line IN LISTS climbing)
  message(NOTICE "${line}")
endforeach()
list(LENGTH climbing refused)
if(refused GREATER 0)
  message(FATAL_ERROR "${refused} sources include with \"..\"")
endif()
list(LENGTH sources count)
message(STATUS "none of the ${count} sources includes with \"..\"")
