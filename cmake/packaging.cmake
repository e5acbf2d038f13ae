# A Debian package: cpack -G DEB in the build folder.
set(QUORVELLA_MAINTAINER "the quorvella-edit authors <quorvella-edit@example.org>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME quorvella-edit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen level editor for the Quorvella maze game")
set(CPACK_PACKAGE_DESCRIPTION "A keyboard-driven terminal editor for Quorvella levels: a 29 x 28 grid
 shown in colour, edited with single keys and saved back to its file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVELLA_MAINTAINER}")
# dpkg-shlibdeps derives the run-time dependencies (libc6, libncurses6,
# libtinfo6, libstdc++6 ...) from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# strip keeps the compiler's .comment and the .note sections, which a
# packaged binary has no use for.
find_program(QUORVELLA_OBJCOPY objcopy)
if(QUORVELLA_OBJCOPY)
  install(CODE "execute_process(COMMAND ${QUORVELLA_OBJCOPY} --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUORVELLA_INSTALL_GAMESDIR}/quorvella-edit\")")
endif()

