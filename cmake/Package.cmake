# The Debian package, made by `cpack -G DEB` in a build configured with the prefix /usr
# (scripts/package). Its dependencies are found by dpkg-shlibdeps from the programs' libraries,
# plus what they load at run time: Qt's platform plugins, Qt's German texts and the fonts the forms
# ask for. The file
# type, the menu entry, the icons and the manual pages are taken up by the triggers of
# shared-mime-info, desktop-file-utils, hicolor-icon-theme and man-db: no maintainer scripts in
# korimo; python3-korimo byte-compiles its modules in postinst and removes them in prerm.
set(KORIMO_PACKAGE_MAINTAINER "Korimo developers <packages@korimo.de>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korimo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korimo")
set(CPACK_PACKAGE_CONTACT ${KORIMO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for OES image files of astronomical CCD cameras")
# Lines as they stand in the control file's description, under the summary.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Korimo shows OES image files, the format in which an astronomical CCD\n"
    "camera system stored its exposures: a 512-byte header, then the pixels.\n"
    "An OES file shows as a contrast-stretched grey preview with a short\n"
    "summary, and a dialog decodes every header field. The user interface is\n"
    "German.\n"
    "\n"
    "The package holds the viewer korimo, the command-line companion\n"
    "korimo-cli, and korimo-thumbnailer, which gives file managers thumbnails\n"
    "of OES files. It registers the file type image/x-oes, a menu entry and\n"
    "icons.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORIMO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korimo.de/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# With the Python package, a second package python3-korimo from the same run: the component
# python (python/CMakeLists.txt); everything else is the component korimo, the package korimo.
if(KORIMO_PYTHON)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL korimo python)
    set(CPACK_DEBIAN_KORIMO_PACKAGE_NAME korimo)
    # Each package's description with its own summary as the first line; CPack puts the
    # project's summary before every description unless the summary is left to its default.
    set(CPACK_DEBIAN_KORIMO_DESCRIPTION
        "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-korimo)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    # Built from the same source as korimo, whose changelog it carries.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE korimo)
    # The extension is built for one version of Python.
    math(EXPR korimo_python_next "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${korimo_python_next}), python3-numpy")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-astropy, python3-pandas")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "korimo, python3-distributed")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
        "${CMAKE_CURRENT_LIST_DIR}/debian/python3-korimo/postinst;${CMAKE_CURRENT_LIST_DIR}/debian/python3-korimo/prerm")
    string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION
        "OES image files in Python: numpy, astropy, pandas, Dask\n"
        "The Python package korimo reads OES image files, the format in which an\n"
        "astronomical CCD camera system stored its exposures, with the C++ core\n"
        "of the viewer Korimo: the header decoded, the pixels as numpy arrays\n"
        "mapped from the file, the viewer's preview, the FITS export in memory\n"
        "or to a file, CCDData.read of OES files in astropy, and the header\n"
        "catalogue of an archive as records, an astropy Table or a pandas\n"
        "DataFrame.")
endif()

# /usr/share/doc/<package>/: the copyright file and the changelog. scripts/lint-package checks
# the packages with lintian and more (scripts/package runs it).
include(${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)

include(CPack)
