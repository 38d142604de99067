# Installing the program as a Linux desktop program, and its Debian package.
# Layout under the prefix: bin/ (both programs), libexec/morvex2 (the image commands of the
# command line), share/applications (desktop entry),
# share/mime/packages (file types), share/icons/hicolor (program and document icons, scalable
# and PNG), share/man/man1, share/doc/morvex2/html (help pages), share/morvex2/examples.
include(GNUInstallDirs)
# The package name, in lower case as Debian keeps it.
set(MORVEX_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/morvex2")

set(MORVEX_RES "${CMAKE_SOURCE_DIR}/resources")
set(MORVEX_GEN "${CMAKE_BINARY_DIR}/desktop")

# PNG sizes of the program icon for desktops that do not draw SVG.
find_program(MORVEX_RSVG rsvg-convert REQUIRED)
find_program(MORVEX_GZIP gzip REQUIRED)
set(MORVEX_ICON_SIZES 16 24 32 48 64 128 256)
set(generated)
foreach(size IN LISTS MORVEX_ICON_SIZES)
  set(png "${MORVEX_GEN}/icons/${size}/morvex2.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MORVEX_GEN}/icons/${size}"
    COMMAND ${MORVEX_RSVG} -w ${size} -h ${size} -o "${png}" "${MORVEX_RES}/icons/morvex2.svg"
    DEPENDS "${MORVEX_RES}/icons/morvex2.svg" VERBATIM)
  list(APPEND generated "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
# Debian keeps manual pages compressed; -n leaves out the time so that builds repeat.
foreach(page Morvex2.1 morvex2-cli.1)
  add_custom_command(OUTPUT "${MORVEX_GEN}/${page}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MORVEX_GEN}"
    COMMAND ${MORVEX_GZIP} -9nc "${MORVEX_RES}/man/${page}" > "${MORVEX_GEN}/${page}.gz"
    DEPENDS "${MORVEX_RES}/man/${page}" VERBATIM)
  list(APPEND generated "${MORVEX_GEN}/${page}.gz")
  install(FILES "${MORVEX_GEN}/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
add_custom_target(morvex_desktop_files ALL DEPENDS ${generated})

install(TARGETS Morvex2 morvex2-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The image commands of morvex2-cli, which it starts from here.
install(TARGETS morvex2-cli-images RUNTIME DESTINATION "${MORVEX_CLI_IMAGES_DIR}")
install(FILES "${MORVEX_RES}/desktop/morvex2.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${MORVEX_RES}/desktop/morvex2-mime.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages" RENAME morvex2.xml)
install(FILES "${MORVEX_RES}/icons/morvex2.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${MORVEX_RES}/desktop/application-x-morvex2-lmk.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes")
install(DIRECTORY "${MORVEX_RES}/help/" DESTINATION "${MORVEX_DOCDIR}/html"
        FILES_MATCHING PATTERN "*.html")
install(FILES "${CMAKE_SOURCE_DIR}/README.md" DESTINATION "${MORVEX_DOCDIR}")
file(GLOB MORVEX_EXAMPLE_FILES "${CMAKE_SOURCE_DIR}/examples/*.lmk"
     "${CMAKE_SOURCE_DIR}/examples/*.png")
install(FILES ${MORVEX_EXAMPLE_FILES} DESTINATION "${CMAKE_INSTALL_DATADIR}/morvex2/examples")

# The Debian package: `cpack -G DEB` in the build folder makes morvex2_2.32_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvex2)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Morvex2 developers")
set(CPACK_PACKAGE_CONTACT "Morvex2 developers <morvex2@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "digitize the shape of specimens from their images")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Morvex2 records landmarks, curves, outlines, scale and measurements of biological\n"
  "specimens from their images and saves data sets as LMK files and MXT matrices.\n"
  "morvex2-cli works on the same files from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://morvex2.example.org/")
# Libraries come from dpkg-shlibdeps; plugins loaded at run time (SVG icons, more image
# formats) it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
