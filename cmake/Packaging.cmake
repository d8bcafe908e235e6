# Install rules and the Debian package. Every program with an install(TARGETS ...) rule in the
# runtime component goes into the package; the files below make it a desktop program.
set(TV_APP_ID "example.orvex_fms.Tarnivolator")

if(TV_BUILD_GUI)
  install(TARGETS tarnivolator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/${TV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/${TV_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  configure_file(packaging/${TV_APP_ID}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/packaging/${TV_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${TV_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
install(TARGETS orvex-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The FMS signal database is built in; the file ships too, for users to read and extend.
install(FILES data/fms.dbc DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnivolator)
# Debian keeps a package's documents under its own name.
set(TV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarnivolator)
install(FILES README.md DESTINATION ${TV_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${TV_DOC_DIR}/docs OPTIONAL FILES_MATCHING
        PATTERN "*.png")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tarnivolator")
set(CPACK_PACKAGE_VENDOR "ORVEX")
set(CPACK_PACKAGE_CONTACT "${TV_SUPPORT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configure and diagnose the ORVEX FMS interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarnivolator talks to the ORVEX FMS interface over a serial port: it reads and writes the\
 device's configuration, shows the CAN bus traffic and the live RS232 output, and uploads\
 firmware. A built-in demo device shows every page without the hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${TV_PACKAGE_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tarnivolator_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TV_SERVER_BASE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries come from the binaries; the window system's plugins are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
