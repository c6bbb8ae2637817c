# Installs the build into a fresh prefix, checks what it holds, builds the outside hosts
# against it (with CMake and with pkg-config, in C++ and in C99), runs them and checks the
# pictures they save.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... -DLIBDIR=...
#       [-DCXX_FLAGS=...] [-DLINK_FLAGS=...] -P run_consumer_test.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
    WORKING_DIRECTORY ${WORK_DIR})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# A 24-bit bitmap of `bytes` bytes (242934: the plot surface at its design size, 368 x 220).
function(check_bitmap path bytes)
  file(SIZE ${path} size)
  file(READ ${path} head LIMIT 2 HEX)
  if(NOT head STREQUAL "424d" OR NOT size EQUAL ${bytes})
    message(FATAL_ERROR "${path} is not the expected bitmap (starts ${head}, ${size} bytes)")
  endif()
endfunction()

function(check_png path)
  file(READ ${path} head LIMIT 8 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${path} is not a PNG file")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(libdir ${prefix}/${LIBDIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# What the installation holds: the public headers of include/tessil/ alone, versioned
# libraries exporting only their entry points and public API.
foreach(installed bin/curvetta ${LIBDIR}/libtessil.so ${LIBDIR}/libtessil.so.0 ${LIBDIR}/libtessil-chart.so
        ${LIBDIR}/libtessil-chart.so.0 ${LIBDIR}/pkgconfig/tessil.pc ${LIBDIR}/pkgconfig/tessil-chart.pc
        ${LIBDIR}/cmake/tessil/tessilConfig.cmake include/tessil/chart.h include/tessil/error.h
        include/tessil/curvetta.h include/tessil/curvetta_c.h include/tessil/component/dispatch.h
        # The manual page and the shell completion go where man and bash-completion look for them.
        share/man/man1/curvetta.1 share/bash-completion/completions/curvetta)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(header ${headers})
  if(NOT header MATCHES "^tessil/" OR header MATCHES "^tessil/(host|control|plot|platform)/")
    message(FATAL_ERROR "an internal header was installed: ${header}")
  endif()
endforeach()
# The installed program finds the painting, PDF and window modules installed beside its
# libraries, loaded only when a picture of the whole control, a PDF or a window is asked for.
foreach(module painting pdf window)
  if(NOT EXISTS ${libdir}/libtessil_${module}.so)
    message(FATAL_ERROR "not installed: ${LIBDIR}/libtessil_${module}.so")
  endif()
endforeach()
file(WRITE ${WORK_DIR}/points.csv "x,y\n0,1\n1,3\n2,2\n")
run(${CMAKE_COMMAND} -E env TESSIL_REGISTRY=${WORK_DIR}/registry.json XDG_CACHE_HOME=${WORK_DIR}/cache
  ${prefix}/bin/curvetta table points.csv --snapshot installed.svg)
file(READ ${WORK_DIR}/installed.svg svg)
string(FIND "${svg}" "<?xml" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the installed curvetta wrote no SVG snapshot: ${output}")
endif()

file(GLOB static_libraries ${libdir}/*.a)
if(static_libraries)
  message(FATAL_ERROR "internal libraries were installed: ${static_libraries}")
endif()
foreach(library tessil tessil-chart)
  run(objdump -p ${libdir}/lib${library}.so)
  if(NOT output MATCHES "SONAME +lib${library}\\.so\\.0\n")
    message(FATAL_ERROR "lib${library}.so has no versioned SONAME:\n${output}")
  endif()
endforeach()
run(nm -D --defined-only ${libdir}/libtessil.so)
string(REGEX REPLACE "[0-9a-f]+ [A-Za-z] " "" exported "${output}")
string(REGEX REPLACE "\n$" "" exported "${exported}")
string(REPLACE "\n" ";" exported "${exported}")
foreach(symbol ${exported})
  if(NOT symbol MATCHES "^(Dll[A-Za-z]+|tessil_[a-z_0-9]+)$")
    message(FATAL_ERROR "libtessil.so exports ${symbol}")
  endif()
endforeach()
foreach(module painting pdf window)
  run(nm -D --defined-only ${libdir}/libtessil_${module}.so)
  if(NOT output MATCHES "^[0-9a-f]+ T tessil_${module}_entry\n$")
    message(FATAL_ERROR "the ${module} module exports more than its entry point:\n${output}")
  endif()
endforeach()
# X11 comes with the window alone and cairo with the PDF alone: a PNG or an SVG needs neither.
run(objdump -p ${libdir}/libtessil_painting.so)
if(output MATCHES "NEEDED +lib(X11|cairo)")
  message(FATAL_ERROR "the painting module links X11 or cairo:\n${output}")
endif()
run(nm -DC --defined-only ${libdir}/libtessil-chart.so)
if(output MATCHES "tessil::(platform|host|control|plot|embedding)::")
  message(FATAL_ERROR "libtessil-chart.so exports internal symbols")
endif()

# The registry of the test, never the user's.
set(ENV{TESSIL_REGISTRY} ${WORK_DIR}/registry.json)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# The typed API: the chart registers the installed library, draws, saves both pictures.
file(MAKE_DIRECTORY ${WORK_DIR}/cmake ${WORK_DIR}/pkg-config)
set(sine_extents "maxX=6.28319 minX=0 maxY=10.9999 minY=-0.999874\n")
execute_process(COMMAND ${WORK_DIR}/build/sine WORKING_DIRECTORY ${WORK_DIR}/cmake RESULT_VARIABLE status
  OUTPUT_VARIABLE output ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT output STREQUAL sine_extents)
  message(FATAL_ERROR "the CMake sine program failed (${status}): ${output}${err}")
endif()
check_bitmap(${WORK_DIR}/cmake/sine.bmp 242934)
check_png(${WORK_DIR}/cmake/sine.png)
file(READ ${WORK_DIR}/registry.json registry)
if(NOT registry MATCHES "libtessil\\.so")
  message(FATAL_ERROR "the chart did not register the installed library: ${registry}")
endif()

run(${WORK_DIR}/build/errors)
if(NOT output STREQUAL "380 9 380 0\nerror 380: drawLinear needs as many x values as y values, not 2 and 3\n")
  message(FATAL_ERROR "the errors program printed: ${output}")
endif()

set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run(pkg-config --cflags --libs tessil-chart)
separate_arguments(chart_flags UNIX_COMMAND "${output}")
run(${CXX} ${cxx_flags} ${SOURCE_DIR}/sine.cpp -o ${WORK_DIR}/pkg-config-sine ${chart_flags} ${link_flags})
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/pkg-config-sine
  WORKING_DIRECTORY ${WORK_DIR}/pkg-config RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT output STREQUAL sine_extents)
  message(FATAL_ERROR "the pkg-config sine program failed (${status}): ${output}${err}")
endif()
foreach(picture sine.bmp sine.png)
  file(SHA256 ${WORK_DIR}/cmake/${picture} cmake_hash)
  file(SHA256 ${WORK_DIR}/pkg-config/${picture} pkg_hash)
  if(NOT cmake_hash STREQUAL pkg_hash)
    message(FATAL_ERROR "the two sine programs saved different ${picture}")
  endif()
endforeach()

# The binary interface: the C++ host loads the library, the C99 host links it; both draw
# the same table through Invoke.
run(${WORK_DIR}/build/dispatch ${libdir}/libtessil.so ${WORK_DIR}/dispatch.bmp)
if(NOT output STREQUAL "maxY=15\n")
  message(FATAL_ERROR "the C++ dispatch host printed: ${output}")
endif()
check_bitmap(${WORK_DIR}/dispatch.bmp 242934)
run(pkg-config --cflags --libs tessil)
separate_arguments(c_flags UNIX_COMMAND "${output}")
run(cc -std=c99 -Wall -Wextra -Wpedantic -Werror ${cxx_flags} ${SOURCE_DIR}/dispatch.c -o ${WORK_DIR}/dispatch-c
    ${c_flags} ${link_flags})
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/dispatch-c ${WORK_DIR}/dispatch-c.bmp
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT output STREQUAL "maxY=15\n")
  message(FATAL_ERROR "the C host failed (${status}): ${output}${err}")
endif()
file(SHA256 ${WORK_DIR}/dispatch.bmp cpp_hash)
file(SHA256 ${WORK_DIR}/dispatch-c.bmp c_hash)
if(NOT cpp_hash STREQUAL c_hash)
  message(FATAL_ERROR "the C and C++ hosts saved different bitmaps")
endif()
# The Qt widget: its header and library installed, and the example viewer built on its own
# against the installation, showing a CSV table.
if(WITH_QT)
  foreach(installed include/tessil/qt/chart_widget.h ${LIBDIR}/libtessil-qt.so.0 ${LIBDIR}/pkgconfig/tessil-qt.pc)
    if(NOT EXISTS ${prefix}/${installed})
      message(FATAL_ERROR "not installed: ${installed}")
    endif()
  endforeach()
  run(pkg-config --exists tessil-qt)
  run(${CMAKE_COMMAND} -S ${VIEWER_DIR} -B ${WORK_DIR}/viewer -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
      -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/viewer)
  file(WRITE ${WORK_DIR}/points.csv "x,y\n0,1\n1,3\n2,2\n3,5\n")
  run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${WORK_DIR}/viewer/qt-viewer --screenshot ${WORK_DIR}/viewer.png
      ${WORK_DIR}/points.csv)
  check_png(${WORK_DIR}/viewer.png)
endif()
message(STATUS "the installed package built and ran every outside host")
