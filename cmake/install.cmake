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

# The examples, as a packager's documentation holds them.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The man pages kewo-cc(1) and kewo(7): templates in packaging/man whose body
# is the README's sections, converted by go-md2man. AUTO makes them when it
# is installed (scripts/install-deps deb); `make deb` asks for ON.
set(KEWO_MAN AUTO CACHE STRING "Make the man pages (needs go-md2man): ON, OFF or AUTO")
find_program(KEWO_GO_MD2MAN go-md2man)
set(make_man OFF)
if(KEWO_MAN STREQUAL "AUTO")
  if(KEWO_GO_MD2MAN)
    set(make_man ON)
  endif()
elseif(KEWO_MAN)
  if(NOT KEWO_GO_MD2MAN)
    message(FATAL_ERROR "KEWO_MAN=ON: go-md2man is not installed (scripts/install-deps deb installs it)")
  endif()
  set(make_man ON)
endif()
if(make_man)
  set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
  set(man_pages "")
  foreach(page kewo-cc.1 kewo.7)
    string(REGEX MATCH "[0-9]$" section ${page})
    set(template ${CMAKE_CURRENT_SOURCE_DIR}/packaging/man/${page}.md)
    add_custom_command(
      OUTPUT ${man_dir}/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mkman.sh ${template}
              ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${PROJECT_VERSION} ${man_dir}/${page} ${KEWO_GO_MD2MAN}
      COMMAND gzip -9nf ${man_dir}/${page}
      DEPENDS ${template} ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mkman.sh
      COMMENT "Making the man page ${page}"
      VERBATIM)
    install(FILES ${man_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND man_pages ${man_dir}/${page}.gz)
  endforeach()
  add_custom_target(kewo_man ALL DEPENDS ${man_pages})
endif()
