# The Debian package, from the install rules: `cpack -G DEB` in a release
# build folder (scripts/package.sh). Its dependencies on shared libraries are
# computed from the programs by dpkg-shlibdeps; what they read at run time
# that no library brings is named here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cadrelle)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Cadrelle")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split a movie into still images, frame by frame")
set(CPACK_PACKAGE_DESCRIPTION
    "Cadrelle splits a movie into still images: drop a movie and a folder, pick\n\
the frames, pick an image format and every picked frame is written as an\n\
image file, exactly that frame and in the movie's own colours. The command\n\
cadrelle-split gives the same frames from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Cadrelle developers <cadrelle@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A sans font for the window's text and the MIME database for the movie's
# type; a virtual screen for machines without one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb, xauth")

include(CPack)
