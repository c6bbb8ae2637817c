# cmake -DSCRIPT=cmake/build_identity.cmake -DWORK=FOLDER -P build_identity_test.cmake
#
# The build's identity: the same identifiers and version for the same headers and compiler
# wherever the sources lie, others, all of them at once, as soon as a header's text, a
# header's name or the compiler differs; and the element tree's and the object holder's
# identifiers never one another's.
file(REMOVE_RECURSE "${WORK}")

# identity(VAR FOLDER COMPILER HEADER=TEXT...): what the script writes for FOLDER holding the
# headers given (texts without semicolons, which would split the list), as
# "ELEMENT-TREE HOLDER VERSION".
function(identity var folder compiler)
  file(MAKE_DIRECTORY "${WORK}/${folder}")
  set(list "")
  foreach(header IN LISTS ARGN)
    string(FIND "${header}" "=" at)
    string(SUBSTRING "${header}" 0 ${at} name)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${header}" ${from} -1 text)
    file(WRITE "${WORK}/${folder}/${name}" "${text}")
    string(APPEND list "${WORK}/${folder}/${name}\n")
  endforeach()
  file(WRITE "${WORK}/${folder}.list" "${list}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WORK}/${folder}.h -DSOURCE_DIR=${WORK}/${folder}
                    -DHEADER_LIST=${WORK}/${folder}.list "-DCOMPILER=${compiler}" -P ${SCRIPT}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the script failed for ${folder}")
  endif()
  set(found "")
  foreach(name kElementTreeIdentity kObjectHolderIdentity)
    file(STRINGS "${WORK}/${folder}.h" line REGEX "${name}\\[\\]")
    if(NOT line MATCHES "\"({[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+})\"")
      message(FATAL_ERROR "no ${name} in ${folder}.h: ${line}")
    endif()
    list(APPEND found "${CMAKE_MATCH_1}")
  endforeach()
  file(STRINGS "${WORK}/${folder}.h" line REGEX "kBuildVersion =")
  if(NOT line MATCHES "= ([0-9]+)")
    message(FATAL_ERROR "no kBuildVersion in ${folder}.h: ${line}")
  endif()
  # A module of another build answers one below ours, which must not be this build's either.
  if(CMAKE_MATCH_1 LESS 2 OR CMAKE_MATCH_1 GREATER 2147483647)
    message(FATAL_ERROR "kBuildVersion ${CMAKE_MATCH_1} is not an int from 2 on")
  endif()
  list(APPEND found "${CMAKE_MATCH_1}")
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

identity(first checkout-a "GNU 12 -O2" "a.h=struct A { int x }" "b.h=struct B { A a }")
identity(elsewhere checkout-b "GNU 12 -O2" "b.h=struct B { A a }" "a.h=struct A { int x }")
identity(field checkout-c "GNU 12 -O2" "a.h=struct A { int x, y }" "b.h=struct B { A a }")
identity(renamed checkout-d "GNU 12 -O2" "a2.h=struct A { int x }" "b.h=struct B { A a }")
identity(compiler checkout-e "Clang 14 -O2" "a.h=struct A { int x }" "b.h=struct B { A a }")

if(NOT first STREQUAL elsewhere)
  message(FATAL_ERROR "the same headers in another folder gave ${elsewhere}, not ${first}")
endif()
foreach(other field renamed compiler)
  foreach(i RANGE 2)
    list(GET first ${i} ours)
    list(GET ${other} ${i} theirs)
    if(ours STREQUAL theirs)
      message(FATAL_ERROR "a change of ${other} left ${ours} as it was")
    endif()
  endforeach()
endforeach()
foreach(build first field renamed compiler)
  list(GET ${build} 0 tree)
  list(GET ${build} 1 holder)
  if(tree STREQUAL holder)
    message(FATAL_ERROR "the element tree and the object holder share ${tree}")
  endif()
endforeach()
message(STATUS "identities: ${first}; ${field}; ${renamed}; ${compiler}")
