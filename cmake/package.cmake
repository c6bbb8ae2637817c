# Installing tessil: the libraries, their headers, the curvetta command, a CMake package
# (find_package(tessil): tessil::core, tessil::host and tessil::tessil) and tessil.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSIL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tessil)

# Headers keep their folders under include/tessil/, so the same #include "platform/..."
# works in the tree and installed; tessil/curvetta.h sits in include/ in both.
foreach(folder platform control plot host)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessil/${folder}
    FILES_MATCHING PATTERN "*.h"
    # Needs libpq's own headers and is no one's business outside the core.
    PATTERN "libpq_library.h" EXCLUDE)
endforeach()

set_target_properties(tessil_core PROPERTIES EXPORT_NAME core)
set_target_properties(tessil_host PROPERTIES EXPORT_NAME host)
install(TARGETS tessil_core tessil_host EXPORT tessilTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessil ${CMAKE_INSTALL_INCLUDEDIR})
# The component library is installed by control/; the package names its file, so a host
# knows what to register (it loads it at run time and does not link it).
install(TARGETS curvetta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT tessilTargets NAMESPACE tessil:: DESTINATION ${TESSIL_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tessilConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tessilConfig.cmake
  INSTALL_DESTINATION ${TESSIL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tessilConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tessilConfig.cmake ${PROJECT_BINARY_DIR}/tessilConfigVersion.cmake
  DESTINATION ${TESSIL_CMAKE_DIR})

# The file finds its prefix from where it lies, so the installation can move.
file(RELATIVE_PATH TESSIL_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tessil.pc.in ${PROJECT_BINARY_DIR}/tessil.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tessil.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The consumer test: install into a prefix of its own, then build and run a host outside
# this tree against the package, with CMake and with pkg-config.
if(TESSIL_BUILD_TESTS)
  add_test(NAME Package.OutsideHostBuildsAgainstTheInstalledPackage
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/consumer
      -DWORK_DIR=${PROJECT_BINARY_DIR}/tests/consumer -DCXX=${CMAKE_CXX_COMPILER} -DGENERATOR=${CMAKE_GENERATOR}
      # A sanitized build's libraries need the consumer built the same way.
      "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
      -P ${PROJECT_SOURCE_DIR}/tests/consumer/run_consumer_test.cmake)
  set_tests_properties(Package.OutsideHostBuildsAgainstTheInstalledPackage PROPERTIES TIMEOUT 600)
endif()
