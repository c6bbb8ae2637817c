# Installs the build into a fresh prefix, builds the consumer against it with CMake and with
# pkg-config, runs both and checks the bitmaps they save.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=...
#       [-DCXX_FLAGS=...] [-DLINK_FLAGS=...] -P run_consumer_test.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# A bitmap of the control's plot surface at its design size, 368 x 220, 24 bits.
function(check_bitmap path)
  file(SIZE ${path} size)
  file(READ ${path} head LIMIT 2 HEX)
  if(NOT head STREQUAL "424d" OR NOT size EQUAL 242934)
    message(FATAL_ERROR "${path} is not the expected bitmap (starts ${head}, ${size} bytes)")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed bin/curvetta lib/libtessil.so lib/libtessil_core.a lib/libtessil_host.a lib/pkgconfig/tessil.pc
        lib/cmake/tessil/tessilConfig.cmake include/tessil/curvetta.h include/tessil/platform/runtime/variant.h
        include/tessil/control/curvetta_control.h include/tessil/plot/plot_table.h include/tessil/host/hosting/chart_control.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
# The manual page and the shell completion go where man and bash-completion look for them.
foreach(installed share/man/man1/curvetta.1 share/bash-completion/completions/curvetta)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
if(EXISTS ${prefix}/include/tessil/platform/recordsets/libpq_library.h)
  message(FATAL_ERROR "a private header was installed")
endif()

# The registry of the test, never the user's.
set(ENV{TESSIL_REGISTRY} ${WORK_DIR}/registry.json)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer ${WORK_DIR}/cmake.bmp)
if(NOT output STREQUAL "maxY=15\n")
  message(FATAL_ERROR "the CMake consumer printed: ${output}")
endif()
check_bitmap(${WORK_DIR}/cmake.bmp)

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs tessil)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS} ${flags} ${LINK_FLAGS}")
run(${CXX} ${SOURCE_DIR}/main.cpp -o ${WORK_DIR}/pkg-config-consumer ${flags})
run(${WORK_DIR}/pkg-config-consumer ${WORK_DIR}/pkg-config.bmp ${prefix}/lib/libtessil.so)
check_bitmap(${WORK_DIR}/pkg-config.bmp)

# The two hosts drew the same thing.
file(SHA256 ${WORK_DIR}/cmake.bmp cmake_hash)
file(SHA256 ${WORK_DIR}/pkg-config.bmp pkg_hash)
if(NOT cmake_hash STREQUAL pkg_hash)
  message(FATAL_ERROR "the two consumers saved different bitmaps")
endif()
message(STATUS "the installed package built and ran both consumers")
