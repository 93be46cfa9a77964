# Packages of the installed game: `cmake --build build --target package` (or
# `cpack` in the build folder) makes a .deb and a .tar.gz of what
# `cmake --install` puts under its prefix: bin/salon, and share/salon with
# the generated assets, their fonts and the demo script.
set(CPACK_PACKAGE_NAME salon)
set(CPACK_PACKAGE_VENDOR "salon")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Portrait makeover game: desktop window and headless script runner")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_FILE_NAME "salon-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "salon maintainers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries salon links, found by dpkg-shlibdeps; the GL driver
# and the fallback font are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl-mesa0, libgl1-mesa-dri, fonts-dejavu-core")
include(CPack)
