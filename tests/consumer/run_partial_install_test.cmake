# Installs a build that made only what scripts/main makes (the curvetta command and the
# component library, with the modules they load): the installation holds what was built and
# nothing of the rest, and the package configuration finds the component library and says
# which components are missing.
# cmake -DSOURCE_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... -DLIBDIR=... -P run_partial_install_test.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
    WORKING_DIRECTORY ${WORK_DIR})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(build ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)
# A Release build: what is installed is the question here, and a tree without debug
# information is a fifth of the disk.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=Release -DTESSIL_BUILD_TESTS=OFF -DTESSIL_BUILD_BENCHMARKS=OFF)
run(${CMAKE_COMMAND} --build ${build} --target curvetta --target tessil)
run(${CMAKE_COMMAND} --install ${build} --prefix ${prefix})

foreach(installed bin/curvetta ${LIBDIR}/libtessil.so.0 ${LIBDIR}/tessil/libtessil_painting.so
        ${LIBDIR}/tessil/libtessil_pdf.so ${LIBDIR}/tessil/libtessil_window.so ${LIBDIR}/pkgconfig/tessil.pc
        ${LIBDIR}/cmake/tessil/tessilConfig.cmake)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
file(GLOB_RECURSE unbuilt RELATIVE ${prefix} ${prefix}/*tessil-chart* ${prefix}/*tessil-qt* ${prefix}/*chart_widget.h
     ${prefix}/*/tessil/__init__.py ${prefix}/*_tessil*)
if(unbuilt)
  message(FATAL_ERROR "files of parts that were not built were installed: ${unbuilt}")
endif()

# The installed command runs.
file(WRITE ${WORK_DIR}/points.csv "x,y\n0,1\n1,3\n")
run(${CMAKE_COMMAND} -E env TESSIL_REGISTRY=${WORK_DIR}/registry.json XDG_CACHE_HOME=${WORK_DIR}/cache
    ${prefix}/bin/curvetta table points.csv --snapshot partial.png)

# A C host finds the package; asking for the chart says it is missing and why.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR}/c-only -B ${WORK_DIR}/c-only -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/c-only)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/chart -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
if(status EQUAL 0 OR NOT said MATCHES "this installation of tessil has no chart component .*libtessil-chart\\.so\\.0 is missing")
  message(FATAL_ERROR "asking for the chart component of a partial installation gave (${status}): ${out}${err}")
endif()
# The tree of the second build is not needed once it has passed.
file(REMOVE_RECURSE ${build})
message(STATUS "the partial build installed what it had built")
