# `cpack -G DEB` in the build folder makes two packages of what `cmake --install` installs, under
# /usr: vantory_<version>_<arch>.deb (the command, the components, the host's library in its
# private folder, the man page, the bash completion and the stylesheet) and
# vantory-dev_<version>_<arch>.deb (the SDK: headers, static libraries and CMake package). Their
# descriptions name the inputs and the formats of the built command and components, read when
# cpack runs (cmake/debian-package-description.cmake), so they cannot drift from what ships.

# The copyright file and the changelog (compressed, as Debian keeps it) of each package.
set(vantory_changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian)
add_custom_command(OUTPUT ${vantory_changelog}
  COMMAND sh -c "gzip -9nc < \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${vantory_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
  COMMENT "Compressing the Debian changelog" VERBATIM)
add_custom_target(vantory_debian_changelog ALL DEPENDS ${vantory_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${vantory_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantory)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${vantory_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantory-dev COMPONENT sdk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantory developers <dev@vantory.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified sdk)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME vantory)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_SDK_PACKAGE_NAME vantory-dev)
set(CPACK_DEBIAN_SDK_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_SDK_PACKAGE_RECOMMENDS "vantory (= ${PROJECT_VERSION})")
# Dependencies come from the libraries the programs link; our own libraries are in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Read by cpack: the built command, whose help and format list the descriptions quote.
set(CPACK_VANTORY_COMMAND ${CMAKE_BINARY_DIR}/bin/vantory)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian-package-description.cmake)
include(CPack)
