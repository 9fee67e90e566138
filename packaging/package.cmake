# The Debian package, `make deb`: kewo_VERSION_ARCH.deb with kewo-cc, the
# libraries, the headers, the CMake package, kewo.pc, the man pages and the
# examples. Its library dependencies are found by dpkg-shlibdeps; what
# kewo-cc runs and links against is named here.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE KEWO_LICENSE_TEXT)
string(STRIP "${KEWO_LICENSE_TEXT}" KEWO_LICENSE_TEXT)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kewo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KEWO developers")
set(CPACK_PACKAGE_CONTACT "The KEWO developers <kewo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "window toolkit and emulated DOS PC for old graphics programs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "KEWO is a small window toolkit for a 16-colour graphics screen, running on
an emulated PC of its own: the 16-colour EGA/VGA graphics library, the
colour text screen and console, BIOS and DOS services, ports, interrupts,
the timer and the speaker, shown in an SDL2 window or run headless.

kewo-cc builds C and C++ programs written for the DOS compilers of their
time, as they stand, into Linux programs.

License: MIT (the built-in fonts keep their own terms; see copyright).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gcc, g++, libsdl2-dev, libpng-dev, zlib1g-dev")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkg-config")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
