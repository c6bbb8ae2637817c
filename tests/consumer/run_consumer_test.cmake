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

function(check_pdf path)
  file(READ ${path} head LIMIT 5 HEX)
  if(NOT head STREQUAL "255044462d")  # %PDF-
    message(FATAL_ERROR "${path} is not a PDF file")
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
# The painting, PDF and window modules are private: in tessil/ below the library folder,
# none in the folder itself, where linkers and loaders look. The installed program finds
# them there, loaded only when a picture of the whole control, a PDF or a window is asked for.
foreach(module painting pdf window)
  if(NOT EXISTS ${libdir}/tessil/libtessil_${module}.so OR EXISTS ${libdir}/libtessil_${module}.so)
    message(FATAL_ERROR "not installed in ${LIBDIR}/tessil/ alone: libtessil_${module}.so")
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
# A PDF: the painting module loads the PDF module beside itself.
run(${CMAKE_COMMAND} -E env TESSIL_REGISTRY=${WORK_DIR}/registry.json XDG_CACHE_HOME=${WORK_DIR}/cache
  ${prefix}/bin/curvetta table points.csv --snapshot installed.pdf)
check_pdf(${WORK_DIR}/installed.pdf)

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
  run(nm -D --defined-only ${libdir}/tessil/libtessil_${module}.so)
  if(NOT output MATCHES "^[0-9a-f]+ T tessil_${module}_entry\n$")
    message(FATAL_ERROR "the ${module} module exports more than its entry point:\n${output}")
  endif()
endforeach()
# X11 comes with the window alone and cairo with the PDF alone: a PNG or an SVG needs neither.
run(objdump -p ${libdir}/tessil/libtessil_painting.so)
if(output MATCHES "NEEDED +lib(X11|cairo)")
  message(FATAL_ERROR "the painting module links X11 or cairo:\n${output}")
endif()
run(nm -DC --defined-only ${libdir}/libtessil-chart.so)
if(output MATCHES "tessil::(platform|host|control|plot|embedding)::")
  message(FATAL_ERROR "libtessil-chart.so exports internal symbols")
endif()

# The registry of the test, never the user's.
set(ENV{TESSIL_REGISTRY} ${WORK_DIR}/registry.json)
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")

# pkg-config leaves the language mode to the user, and names what each library rests on.
foreach(pc tessil tessil-chart)
  run(pkg-config --cflags --libs ${pc})
  if(output MATCHES "-std=")
    message(FATAL_ERROR "pkg-config ${pc} sets the language mode: ${output}")
  endif()
endforeach()
run(pkg-config --print-requires-private tessil-chart)
if(NOT output MATCHES "(^|\n)tessil = ")
  message(FATAL_ERROR "tessil-chart.pc does not name tessil: ${output}")
endif()
foreach(pc tessil tessil-chart)
  run(pkg-config --variable=loaded_libraries ${pc})
  foreach(library libsqlite3.so.0 libpq.so.5 libpng16.so.16 libfontconfig.so.1 libfreetype.so.6 libharfbuzz.so.0)
    string(FIND "${output}" "${library}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${pc}.pc does not name ${library}, which tessil loads at run time: ${output}")
    endif()
  endforeach()
endforeach()

# The consumers: each is built against the installation, then its program is run below.
#   name | how | what: a CMake project folder and its options, or a pkg-config module, compiler,
#   language mode and source.
set(consumers
  # C++ on the chart component, in a prefix path where Qt cannot be found.
  "cmake-chart-without-qt|cmake|${SOURCE_DIR}|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON"
  # C alone: no C++ compiler enabled, tessil::tessil only.
  "cmake-c|cmake|${SOURCE_DIR}/c-only|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON"
  "pkg-config-c++20|pkg-config|tessil-chart|${CXX}|-std=c++20|sine.cpp"
  "pkg-config-c++23|pkg-config|tessil-chart|${CXX}|-std=c++23|sine.cpp"
  "pkg-config-c99|pkg-config|tessil|cc|-std=c99|dispatch.c")
foreach(consumer IN LISTS consumers)
  string(REPLACE "|" ";" row "${consumer}")
  list(GET row 0 name)
  list(GET row 1 how)
  if(how STREQUAL "cmake")
    list(GET row 2 project)
    list(SUBLIST row 3 -1 options)
    run(${CMAKE_COMMAND} -S ${project} -B ${WORK_DIR}/${name} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
        -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_C_FLAGS=${CXX_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" ${options})
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/${name})
  else()
    list(GET row 2 module)
    list(GET row 3 compiler)
    list(GET row 4 mode)
    list(GET row 5 source)
    run(pkg-config --cflags --libs ${module})
    separate_arguments(module_flags UNIX_COMMAND "${output}")
    file(MAKE_DIRECTORY ${WORK_DIR}/${name})
    get_filename_component(program ${source} NAME_WE)
    set(warnings)
    if(source MATCHES "\\.c$")
      set(warnings -Wall -Wextra -Wpedantic -Werror)
    endif()
    run(${compiler} ${mode} ${warnings} ${cxx_flags} ${SOURCE_DIR}/${source} -o ${WORK_DIR}/${name}/${program}
        ${module_flags} ${link_flags})
  endif()
endforeach()

# The typed API: the chart registers the installed library, draws, saves both pictures; the
# same from every build of sine.cpp.
set(sine_extents "maxX=6.28319 minX=0 maxY=10.9999 minY=-0.999874\n")
foreach(name cmake-chart-without-qt pkg-config-c++20 pkg-config-c++23)
  file(MAKE_DIRECTORY ${WORK_DIR}/${name}/run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/${name}/sine
    WORKING_DIRECTORY ${WORK_DIR}/${name}/run RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT output STREQUAL sine_extents)
    message(FATAL_ERROR "the ${name} sine program failed (${status}): ${output}${err}")
  endif()
  check_bitmap(${WORK_DIR}/${name}/run/sine.bmp 242934)
  check_png(${WORK_DIR}/${name}/run/sine.png)
  foreach(picture sine.bmp sine.png)
    file(SHA256 ${WORK_DIR}/cmake-chart-without-qt/run/${picture} first_hash)
    file(SHA256 ${WORK_DIR}/${name}/run/${picture} hash)
    if(NOT first_hash STREQUAL hash)
      message(FATAL_ERROR "the ${name} sine program saved another ${picture}")
    endif()
  endforeach()
endforeach()
file(READ ${WORK_DIR}/registry.json registry)
if(NOT registry MATCHES "libtessil\\.so")
  message(FATAL_ERROR "the chart did not register the installed library: ${registry}")
endif()

# Without HOME, and with HOME naming a folder that does not exist, the chart comes from the
# installed library and nothing is made in the missing folder.
file(MAKE_DIRECTORY ${WORK_DIR}/homeless)
foreach(home "-u;HOME" "HOME=${WORK_DIR}/nowhere")
  execute_process(COMMAND env -u TESSIL_REGISTRY -u XDG_DATA_HOME -u XDG_CACHE_HOME ${home}
      LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/pkg-config-c++20/sine
    WORKING_DIRECTORY ${WORK_DIR}/homeless RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT output STREQUAL sine_extents)
    message(FATAL_ERROR "sine with ${home} failed (${status}): ${output}${err}")
  endif()
  check_bitmap(${WORK_DIR}/homeless/sine.bmp 242934)
  file(REMOVE ${WORK_DIR}/homeless/sine.bmp)
endforeach()
if(EXISTS ${WORK_DIR}/nowhere)
  message(FATAL_ERROR "the chart made folders in a HOME that did not exist")
endif()

file(MAKE_DIRECTORY ${WORK_DIR}/pdf)
execute_process(COMMAND ${WORK_DIR}/cmake-chart-without-qt/pdf WORKING_DIRECTORY ${WORK_DIR}/pdf
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the typed API saved no PDF (${status}): ${output}${err}")
endif()
check_pdf(${WORK_DIR}/pdf/chart.pdf)

run(${WORK_DIR}/cmake-chart-without-qt/errors)
if(NOT output STREQUAL "380 9 380 0\nerror 380: drawLinear needs as many x values as y values, not 2 and 3\n")
  message(FATAL_ERROR "the errors program printed: ${output}")
endif()

# The binary interface: the C++ host loads the library, the C99 hosts link it; all draw the
# same table through Invoke.
run(${WORK_DIR}/cmake-chart-without-qt/dispatch ${libdir}/libtessil.so ${WORK_DIR}/dispatch.bmp)
if(NOT output STREQUAL "maxY=15\n")
  message(FATAL_ERROR "the C++ dispatch host printed: ${output}")
endif()
check_bitmap(${WORK_DIR}/dispatch.bmp 242934)
file(SHA256 ${WORK_DIR}/dispatch.bmp cpp_hash)
foreach(c_host cmake-c/dispatch-c pkg-config-c99/dispatch)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/${c_host} ${WORK_DIR}/c.bmp
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "maxY=15\n")
    message(FATAL_ERROR "the C host ${c_host} failed (${status}): ${output}${err}")
  endif()
  file(SHA256 ${WORK_DIR}/c.bmp c_hash)
  if(NOT cpp_hash STREQUAL c_hash)
    message(FATAL_ERROR "the C host ${c_host} and the C++ host saved different bitmaps")
  endif()
endforeach()

# The Qt widget: its header and library installed, and the example viewer built on its own
# against the installation (the qt component), showing a CSV table, also without HOME.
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
  run(env -u HOME -u TESSIL_REGISTRY -u XDG_DATA_HOME -u XDG_CACHE_HOME QT_QPA_PLATFORM=offscreen
      XDG_RUNTIME_DIR=${WORK_DIR} ${WORK_DIR}/viewer/qt-viewer --screenshot ${WORK_DIR}/viewer.png ${WORK_DIR}/points.csv)
  check_png(${WORK_DIR}/viewer.png)
endif()
message(STATUS "the installed package built and ran every outside host")
