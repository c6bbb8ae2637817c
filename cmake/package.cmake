# Installing tessil: the component library and the typed API's libraries, the public headers
# of include/tessil/ alone, the curvetta command, a CMake package (find_package(tessil):
# tessil::tessil, tessil::chart and, when built, tessil::qt) and pkg-config files saying the same.
include(CMakePackageConfigHelpers)

set(TESSIL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tessil)

# The public headers; the Qt widget's only with the widget.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tessil/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessil
  FILES_MATCHING PATTERN "*.h"
  PATTERN "qt" EXCLUDE)
if(TARGET tessil_qt)
  file(GLOB qt_headers ${PROJECT_SOURCE_DIR}/include/tessil/qt/*.h)
  tessil_install_if_built(tessil_qt DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessil/qt FILES ${qt_headers})
endif()

# The component library and the command always; the typed API and the Qt widget when they
# were built (cmake/install_if_built.cmake), each in an export set of its own that the
# package configuration reads only when its component is asked for.
install(TARGETS tessil EXPORT tessilTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT tessilTargets NAMESPACE tessil:: DESTINATION ${TESSIL_CMAKE_DIR})
install(TARGETS tessil_chart EXPORT tessilChartTargets OPTIONAL
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT tessilChartTargets NAMESPACE tessil:: DESTINATION ${TESSIL_CMAKE_DIR})
if(TARGET tessil_qt)
  install(TARGETS tessil_qt EXPORT tessilQtTargets OPTIONAL
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT tessilQtTargets NAMESPACE tessil:: DESTINATION ${TESSIL_CMAKE_DIR})
endif()
install(TARGETS curvetta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tessilConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tessilConfig.cmake
  INSTALL_DESTINATION ${TESSIL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tessilConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tessilConfig.cmake ${PROJECT_BINARY_DIR}/tessilConfigVersion.cmake
  DESTINATION ${TESSIL_CMAKE_DIR})

# Each file finds its prefix from where it lies, so the installation can move. The libraries
# tessil opens at run time rather than links are named in them for packagers (loaded_libraries).
file(RELATIVE_PATH TESSIL_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tessil.pc.in ${PROJECT_BINARY_DIR}/tessil.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tessil.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tessil-chart.pc.in ${PROJECT_BINARY_DIR}/tessil-chart.pc @ONLY)
tessil_install_if_built(tessil_chart DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig FILES ${PROJECT_BINARY_DIR}/tessil-chart.pc)
if(TARGET tessil_qt)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tessil-qt.pc.in ${PROJECT_BINARY_DIR}/tessil-qt.pc @ONLY)
  tessil_install_if_built(tessil_qt DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig FILES ${PROJECT_BINARY_DIR}/tessil-qt.pc)
endif()

# The consumer test: install into a prefix of its own, then build and run hosts outside this
# tree against the package, with CMake and with pkg-config, in C++ and in C.
if(TESSIL_BUILD_TESTS)
  add_test(NAME Package.OutsideHostsBuildAgainstTheInstalledPackage
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/consumer
      -DWORK_DIR=${PROJECT_BINARY_DIR}/tests/consumer -DCXX=${CMAKE_CXX_COMPILER} -DGENERATOR=${CMAKE_GENERATOR}
      -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DWITH_QT=$<TARGET_EXISTS:tessil_qt>
      -DVIEWER_DIR=${PROJECT_SOURCE_DIR}/examples/qt-viewer
      # A sanitized build's libraries need the consumers built the same way.
      "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}" "-DLINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
      -P ${PROJECT_SOURCE_DIR}/tests/consumer/run_consumer_test.cmake)
  set_tests_properties(Package.OutsideHostsBuildAgainstTheInstalledPackage PROPERTIES TIMEOUT 600)
  # What `cmake --install` does after scripts/main alone, in a build of its own.
  add_test(NAME Package.InstallsWhatAPartialBuildMade
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DCONSUMER_DIR=${PROJECT_SOURCE_DIR}/tests/consumer
      -DWORK_DIR=${PROJECT_BINARY_DIR}/tests/partial-install -DCXX=${CMAKE_CXX_COMPILER} -DGENERATOR=${CMAKE_GENERATOR}
      -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -P ${PROJECT_SOURCE_DIR}/tests/consumer/run_partial_install_test.cmake)
  set_tests_properties(Package.InstallsWhatAPartialBuildMade PROPERTIES TIMEOUT 900)
endif()
