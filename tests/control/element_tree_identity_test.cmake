# cmake -DSCRIPT=cmake/element_tree_identity.cmake -DWORK=FOLDER -P element_tree_identity_test.cmake
#
# The element tree's identifier: the same for the same headers and compiler wherever the
# sources lie, another as soon as a header's text, a header's name or the compiler differs.
file(REMOVE_RECURSE "${WORK}")

# identity(VAR FOLDER COMPILER HEADER=TEXT...): the identifier the script writes for FOLDER
# holding the headers given (texts without semicolons, which would split the list).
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
  file(STRINGS "${WORK}/${folder}.h" line REGEX "kElementTreeIdentity")
  if(NOT line MATCHES "\"({[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+})\"")
    message(FATAL_ERROR "no identifier in ${folder}.h: ${line}")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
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
  if(${other} STREQUAL first)
    message(FATAL_ERROR "a change of ${other} left the identifier at ${first}")
  endif()
endforeach()
message(STATUS "element tree identifiers: ${first}, ${field}, ${renamed}, ${compiler}")
