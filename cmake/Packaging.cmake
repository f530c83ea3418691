# The Debian package qv-resources, built by CPack from the install rules (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv-resources)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_CONTACT "Quorvane <techsupport@quorvane.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher for the resource discs of textbooks")
set(CPACK_PACKAGE_DESCRIPTION
    "QV_Resources shows a textbook's resource disc as one window: picture buttons\n"
    "for its sections, its chapters and files, and buttons that open the files\n"
    "with the desktop's own programs or copy them to the computer. Everything\n"
    "that differs between discs comes from the disc's configuration file.\n"
    "\n"
    "File managers offer it when a disc with an autorun.inf file is inserted.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.quorvane.com/)
# Shared-library dependencies computed by dpkg-shlibdeps, and what the program needs at run
# time that no library names: the fonts the disc windows are designed in, the MIME database
# that recognises discs and files, and the libraries loaded when first needed, which
# dpkg-shlibdeps does not see. GIO, loaded when first needed, is not named here: it comes in
# libglib2.0-0, which dpkg-shlibdeps names for GLib, which the program links (naming it here
# too would list the package twice).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, shared-mime-info")
# The image readers' libraries, loaded with dlopen and so unseen by dpkg-shlibdeps; the versions
# are those that bring every function the readers load.
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libarchive13 (>= 3.0.4), libudfread0 (>= 1.1.0)")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
