# `cpack -G DEB` in the build folder makes vantory_<version>_<arch>.deb of everything that
# `cmake --install` installs: the command, the component(s), the SDK, the man page, the bash
# completion and the stylesheet, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write playlists as HTML pages or text files")
set(CPACK_PACKAGE_DESCRIPTION "vantory builds a playlist from M3U, PLS and XSPF playlists, audio files and folders, \
and writes it through the output formats of the player's plug-in component: an XHTML page with statistics or \
a text file with a right-aligned column. It ships the component, its SDK for writing more formats, a man page, \
bash completion and the page's stylesheet.")
set(CPACK_PACKAGE_CONTACT "Vantory developers <vantory@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# Dependencies come from the libraries the programs link; our own libraries in lib/vantory
# are in the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
include(CPack)
