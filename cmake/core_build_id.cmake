# Writes the core's build id: a hash of every C++ source and header of the
# core (paths and contents), so any change that could change a replayed run
# changes the id. Comments count too: a false change only costs a re-record,
# a missed one would let a build judge runs it cannot replay.
#
#   cmake -DPAGE=<page folder> -DOUT=<header> -P core_build_id.cmake
file(GLOB_RECURSE files RELATIVE ${PAGE} ${PAGE}/*.cpp ${PAGE}/*.h)
list(SORT files)
set(all "")
foreach(f IN LISTS files)
  file(SHA256 ${PAGE}/${f} h)
  string(APPEND all "${f} ${h}\n")
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING ${id} 0 16 id)
set(text "// Made by the build (cmake/core_build_id.cmake): a hash of the core's sources.\n#pragma once\n\n#include <cstdint>\n\ninline constexpr uint64_t CORE_BUILD_ID = 0x${id}ull;\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
# Rewritten only when it changes, so an unchanged id recompiles nothing.
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
