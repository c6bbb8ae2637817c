# What `cmake --install` copies of a part the build may not have made: scripts/main builds
# only the curvetta command and the component library, and an installation after it holds
# what was built. The optional parts (the typed API, the Qt widget, the Python package) are
# installed with OPTIONAL when they are targets, and their other files through
# tessil_install_if_built, so an installation never holds the files of a part without it.

# tessil_install_if_built(TARGET DESTINATION DIR FILES...): installs FILES into DIR (relative
# to the prefix, or absolute) when TARGET's file exists at install time; says it skipped them
# otherwise.
function(tessil_install_if_built target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION" "FILES")
  if(IS_ABSOLUTE "${arg_DESTINATION}")
    set(destination "${arg_DESTINATION}")
  else()
    set(destination "\${CMAKE_INSTALL_PREFIX}/${arg_DESTINATION}")
  endif()
  set(files)
  foreach(file IN LISTS arg_FILES)
    if(NOT IS_ABSOLUTE "${file}" AND NOT file MATCHES "^\\$<")
      set(file "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endif()
    string(APPEND files " \"${file}\"")
  endforeach()
  install(CODE "
    if(EXISTS \"$<TARGET_FILE:${target}>\")
      file(INSTALL DESTINATION \"${destination}\" TYPE FILE FILES${files})
    else()
      message(STATUS \"Skipping what comes with ${target}, which was not built\")
    endif()")
endfunction()
