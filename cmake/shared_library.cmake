# What every shared library of tessil shares: only what its sources mark for export leaves it.

# The static libraries a shared library carries stay inside it (their symbols are not
# exported), so its copy of the runtime never mixes with a host's. Every symbol is resolved
# at link time, except in the fuzzing build: clang's sanitizer runtimes live in the
# executable, and the library finds them there when it is loaded.
function(tessil_export_only_marked target)
  target_link_options(${target} PRIVATE LINKER:--exclude-libs,ALL)
  if(NOT TESSIL_BUILD_FUZZERS)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# tessil_export_only_symbols(TARGET SYMBOL...): a library built from the rooms' objects
# (which are compiled for every use, so with default visibility) that exports exactly the
# C symbols named, through a linker version script; everything else stays inside it.
function(tessil_export_only_symbols target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  list(JOIN ARGN "; " symbols)
  file(WRITE ${script} "{\n  global: ${symbols};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
