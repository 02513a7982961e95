# The release's setup program on Linux: a Debian package "tarviksetup.deb" made by
# CPack (`cpack` in a Release build folder). It installs the program, tarvik-cli and
# the installed-version record the update window compares with the server's version.
install(TARGETS tarvik tarvik-cli RUNTIME DESTINATION bin)
string(REPLACE "." "," TARVIK_LOCALVERSION "${PROJECT_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/tarvik.conf.in ${CMAKE_BINARY_DIR}/deb/tarvik.conf @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/deb/tarvik.conf DESTINATION /etc/xdg/morvanta)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VENDOR morvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Companion program for the Quelta transceiver controller")
set(CPACK_PACKAGE_FILE_NAME tarviksetup)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "morvanta")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
# The libraries' packages, found from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
