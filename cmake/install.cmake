# Installation and export, so that `find_package(kewo)` gives kewo::kewo.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(KEWO_DOS_INCLUDE_INSTALL ${CMAKE_INSTALL_INCLUDEDIR}/dos)

install(TARGETS kewo_pc kewo_host kewo_toolkit kewo EXPORT kewoTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/kewo include/pc include/dos DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT kewoTargets NAMESPACE kewo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kewo)

configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/kewoConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/kewoConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kewo
  PATH_VARS KEWO_DOS_INCLUDE_INSTALL)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kewoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kewoConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/kewoConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kewo)
