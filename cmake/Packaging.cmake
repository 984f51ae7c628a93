# The Debian packages (scripts/package): brisqa-pdv, the client, and brisqa-pdv-trial, the local
# back end, the SAT emulator and brisqa-demo. Private files live in /usr/lib/brisqa-pdv: the
# client's program there (/usr/bin/brisqa-pdv links to it) finds the SAT libraries in dlls/
# beside it and a deployment.ini beside it before the machine-wide one in /etc/brisqa-pdv.
include(GNUInstallDirs)

set(BRISQA_PRIVATE_SUBDIR lib/brisqa-pdv)
set(BRISQA_PRIVATE_DIR ${CMAKE_INSTALL_PREFIX}/${BRISQA_PRIVATE_SUBDIR})
set(BRISQA_APP_ID br.com.brisqa.PDV)
set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(generated ${PROJECT_BINARY_DIR}/packaging)

# The client.
install(TARGETS brisqa-pdv RUNTIME DESTINATION ${BRISQA_PRIVATE_SUBDIR} COMPONENT client)
file(MAKE_DIRECTORY ${generated})
file(CREATE_LINK ../${BRISQA_PRIVATE_SUBDIR}/brisqa-pdv ${generated}/brisqa-pdv SYMBOLIC)
install(FILES ${generated}/brisqa-pdv DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(FILES ${packaging}/${BRISQA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT client)
configure_file(${packaging}/${BRISQA_APP_ID}.metainfo.xml ${generated}/${BRISQA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${BRISQA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT client)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${packaging}/icons/${BRISQA_APP_ID}-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${BRISQA_APP_ID}.png COMPONENT client)
endforeach()
configure_file(${packaging}/deployment.ini.in ${generated}/deployment.ini @ONLY)
install(FILES ${generated}/deployment.ini DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/brisqa-pdv
  COMPONENT client)
file(WRITE ${generated}/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/brisqa-pdv/deployment.ini\n")

# The trial: the sandbox and the demo launcher; the SAT emulator where the client loads it.
install(TARGETS brisqa-sandbox RUNTIME DESTINATION ${BRISQA_PRIVATE_SUBDIR} COMPONENT trial)
install(TARGETS SAT_EMULADOR LIBRARY DESTINATION ${BRISQA_PRIVATE_SUBDIR}/dlls COMPONENT trial)
configure_file(${packaging}/brisqa-demo.in ${generated}/brisqa-demo @ONLY)
install(PROGRAMS ${generated}/brisqa-demo DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT trial)

find_program(GZIP gzip REQUIRED)

# The manual pages.
foreach(page brisqa-pdv brisqa-demo)
  add_custom_command(OUTPUT ${generated}/${page}.1.gz
    COMMAND ${GZIP} -9nc ${packaging}/${page}.1 > ${generated}/${page}.1.gz
    DEPENDS ${packaging}/${page}.1 VERBATIM)
  list(APPEND manual_pages ${generated}/${page}.1.gz)
endforeach()
add_custom_target(brisqa_package_manual_pages ALL DEPENDS ${manual_pages})
install(FILES ${generated}/brisqa-pdv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT client)
install(FILES ${generated}/brisqa-demo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT trial)

# Each package's copyright and changelog (gzip -9n: the same bytes at every build).
configure_file(${packaging}/changelog ${generated}/changelog @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND ${GZIP} -9nc ${generated}/changelog > ${generated}/changelog.gz
  DEPENDS ${generated}/changelog VERBATIM)
add_custom_target(brisqa_package_changelog ALL DEPENDS ${generated}/changelog.gz)
foreach(component client trial)
  if(component STREQUAL "client")
    set(package brisqa-pdv)
  else()
    set(package brisqa-pdv-trial)
  endif()
  install(FILES ${packaging}/copyright ${generated}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisqa-pdv)
set(CPACK_PACKAGE_VENDOR Brisqa)
set(CPACK_PACKAGE_CONTACT "Brisqa <dev@brisqa.com.br>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client trial)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.brisqa.com.br/")
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME brisqa-pdv)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "point of sale and front desk of a salon
The counter client of a salon back office: sells products, services and
combos, takes split payments, issues the fiscal coupon (CF-e through the SAT
device, NFC-e from the back end), prints it on an 80 mm ESC/POS printer, runs
the cash drawer, and looks up sales, customers, stock, appointments and a
report. Sales made while the back end is away wait in a local queue.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_EXTRA ${generated}/conffiles)
# Qt finds its translations and the SQLite driver in these packages, which
# the program does not link.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6sql6-sqlite")
set(CPACK_DEBIAN_TRIAL_PACKAGE_NAME brisqa-pdv-trial)
set(CPACK_DEBIAN_TRIAL_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_TRIAL_DESCRIPTION "trial of the salon point of sale: local back end and SAT emulator
Everything needed to try the Brisqa PDV counter client on one machine: a
local back end with demo companies, operators and products, a SAT library
that emulates the fiscal device, and the brisqa-demo command that starts the
back end and the client pointed at it.")
set(CPACK_DEBIAN_TRIAL_PACKAGE_DEPENDS "brisqa-pdv (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
