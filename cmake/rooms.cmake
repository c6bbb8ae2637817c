# The rooms of the tree as build targets. Each room is an object library whose include
# folder in the build tree holds links to its own headers only, laid out as in the source
# tree; a room reaches another room's headers only by linking it. Includes are written from
# the repository root ("platform/runtime/variant.h"), so an include of a room that is not
# below finds no file and fails to build.

# tessil_add_room(TARGET FOLDER SOURCES...): the room in FOLDER, built from SOURCES. The
# installed archives (tessil_core, tessil_host) are made of the rooms' objects.
function(tessil_add_room target folder)
  add_library(${target} OBJECT ${ARGN})
  tessil_room_headers(${target} ${folder})
endfunction()

# tessil_room_headers(TARGET FOLDER): FOLDER's own headers (not those of folders inside it,
# which are rooms of their own) on TARGET's include path and on that of every target linking it.
function(tessil_room_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/rooms/${target})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()

# tessil_tree_folder(TARGET FOLDER): the whole of FOLDER, with the folders inside it, on
# TARGET's include path; for the tests and benchmarks, which stand above every room.
function(tessil_tree_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/rooms/tree-${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL EXECUTABLE)
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
