# musl's libm for the native build, so native runs compute what the page computes.
#
# The page's WebAssembly core takes sin, cos, exp, ... from Emscripten's libc, which is
# musl; glibc's versions differ from it in the last bit now and then. Natively we link
# the very same routines, taken from Debian's musl static library (package musl-dev):
# the objects that define the functions page/base/math.h calls, plus everything they
# reach inside that library, with each symbol they define renamed to musl_<name> so
# they sit beside glibc's without clashing.
#
# This file plays two parts. Included from the root CMakeLists.txt, it declares the
# static library target `musl_math`. Run as a script (cmake -P) by that target's build
# step, it writes the archive:
#   1. `nm -A` over musl's libc.a tells which member defines and which needs each symbol;
#   2. starting from the members that define the entry points, it follows undefined
#      symbols to their defining members until nothing new turns up;
#   3. `ar x` takes those members out, `objcopy --redefine-syms` renames every global
#      symbol they define (and each reference to it), `ar` packs them up again.
# Symbols the host C library provides under the same ABI (the stack protector's
# failure hook) are left alone; anything else found missing stops the build.

set(MUSL_MATH_PREFIX musl_)
# Keep in step with page/base/math.h.
set(MUSL_MATH_ENTRY_POINTS sin cos tan atan2 exp log pow hypot atan asin acos)
# Needed by musl's objects and supplied by glibc, which shares the x86-64 ABI for it.
set(MUSL_MATH_HOST_SYMBOLS __stack_chk_fail)

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.20)
  foreach(var LIBC OUT WORK NM AR OBJCOPY)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "musl_math: ${var} not given")
    endif()
  endforeach()

  function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                    WORKING_DIRECTORY ${WORK})
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "musl_math: `${ARGN}` failed (${rc}): ${err}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
  endfunction()

  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/renamed)

  # Who defines and who needs what. POSIX format lines read
  #   /path/libc.a[member.lo]: symbol TYPE value size
  # Only global symbols matter: upper-case types, and w/v for weak ones.
  execute_process(COMMAND ${NM} -A --format=posix ${LIBC} OUTPUT_VARIABLE listing
                  ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "musl_math: ${NM} could not read ${LIBC}")
  endif()
  string(REGEX MATCHALL "\\[[^]\n]+\\]: [^ \n]+ [A-Zvw]" entries "${listing}")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^\\[([^]]+)\\]: ([^ ]+) (.)$" _ "${entry}")
    set(member ${CMAKE_MATCH_1})
    set(symbol ${CMAKE_MATCH_2})
    set(type ${CMAKE_MATCH_3})
    if(type STREQUAL "U")
      list(APPEND needs_${member} ${symbol})
    else()
      list(APPEND defines_${member} ${symbol})
      # A strong definition wins over a weak one.
      if(type MATCHES "^[WVwv]$")
        if(NOT DEFINED owner_${symbol})
          set(owner_${symbol} ${member})
        endif()
      elseif(NOT DEFINED strong_${symbol})
        set(owner_${symbol} ${member})
        set(strong_${symbol} 1)
      endif()
    endif()
  endforeach()

  # The closure: members defining the entry points and, transitively, what they need.
  set(pending)
  foreach(symbol IN LISTS MUSL_MATH_ENTRY_POINTS)
    if(NOT DEFINED owner_${symbol})
      message(FATAL_ERROR "musl_math: ${LIBC} defines no ${symbol}")
    endif()
    list(APPEND pending ${owner_${symbol}})
  endforeach()
  set(members)
  while(pending)
    list(POP_FRONT pending member)
    if(member IN_LIST members)
      continue()
    endif()
    list(APPEND members ${member})
    foreach(symbol IN LISTS needs_${member})
      if(symbol IN_LIST MUSL_MATH_HOST_SYMBOLS)
        continue()
      endif()
      if(NOT DEFINED owner_${symbol})
        message(FATAL_ERROR "musl_math: ${member} needs ${symbol}, which ${LIBC} lacks")
      endif()
      list(APPEND pending ${owner_${symbol}})
    endforeach()
  endwhile()
  list(SORT members)

  # `ar x` by name takes the first member of that name; make sure there is only one.
  run(${AR} t ${LIBC})
  string(REGEX MATCHALL "[^\n]+" all_members "${run_output}")
  set(renames "")
  foreach(member IN LISTS members)
    list(FIND all_members ${member} first)
    list(REMOVE_AT all_members ${first})
    if(member IN_LIST all_members)
      message(FATAL_ERROR "musl_math: ${LIBC} holds more than one ${member}")
    endif()
    foreach(symbol IN LISTS defines_${member})
      string(APPEND renames "${symbol} ${MUSL_MATH_PREFIX}${symbol}\n")
    endforeach()
  endforeach()
  file(WRITE ${WORK}/renames.txt "${renames}")

  run(${AR} x ${LIBC} ${members})
  set(renamed)
  foreach(member IN LISTS members)
    run(${OBJCOPY} --redefine-syms=renames.txt ${member} renamed/${member})
    list(APPEND renamed renamed/${member})
  endforeach()
  file(REMOVE ${OUT})
  run(${AR} rcs ${OUT} ${renamed})

  # Every global definition left must carry the prefix, or it could shadow glibc's.
  run(${NM} --defined-only --extern-only --format=posix ${OUT})
  string(REGEX MATCHALL "\n[^ \n]+ [A-Za-z]" defined "\n${run_output}")
  foreach(entry IN LISTS defined)
    string(REGEX MATCH "^\n([^ ]+)" _ "${entry}")
    if(NOT CMAKE_MATCH_1 MATCHES "^${MUSL_MATH_PREFIX}")
      message(FATAL_ERROR "musl_math: ${CMAKE_MATCH_1} escaped the renaming")
    endif()
  endforeach()
  list(LENGTH members count)
  message(STATUS "musl_math: ${count} objects from ${LIBC}: ${members}")
  return()
endif()

# Configure time: the target. Debian puts musl under its multiarch triplet.
find_file(MUSL_LIBC libc.a
  PATHS /usr/lib/musl/lib /usr/lib/${CMAKE_SYSTEM_PROCESSOR}-linux-musl /usr/local/musl/lib
  NO_DEFAULT_PATH)
if(NOT MUSL_LIBC)
  message(FATAL_ERROR "musl's libc.a not found: install musl-dev (scripts/deps.sh does)")
endif()
foreach(tool CMAKE_NM CMAKE_AR CMAKE_OBJCOPY)
  if(NOT ${tool})
    message(FATAL_ERROR "musl_math needs ${tool} (binutils)")
  endif()
endforeach()

set(MUSL_MATH_ARCHIVE ${CMAKE_BINARY_DIR}/musl_math/libmusl_math.a)
add_custom_command(
  OUTPUT ${MUSL_MATH_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -DLIBC=${MUSL_LIBC} -DOUT=${MUSL_MATH_ARCHIVE}
          -DWORK=${CMAKE_BINARY_DIR}/musl_math/work -DNM=${CMAKE_NM} -DAR=${CMAKE_AR}
          -DOBJCOPY=${CMAKE_OBJCOPY} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${MUSL_LIBC} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Taking musl's math routines from ${MUSL_LIBC}"
  VERBATIM)
add_custom_target(musl_math_archive DEPENDS ${MUSL_MATH_ARCHIVE})
add_library(musl_math STATIC IMPORTED GLOBAL)
set_target_properties(musl_math PROPERTIES IMPORTED_LOCATION ${MUSL_MATH_ARCHIVE})
add_dependencies(musl_math musl_math_archive)
