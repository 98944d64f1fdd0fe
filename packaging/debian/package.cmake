# The Debian package, built by CPack's DEB generator (tools/build-deb.sh):
# kelvane_<version>_<arch>.deb with its dependencies computed from the binaries.
set(KELVANE_DOC_DIR share/doc/kelvane)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${KELVANE_DOC_DIR})

execute_process(COMMAND date -u -R -d "${KELVANE_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE KELVANE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${GZIP_EXECUTABLE} -9nf -k ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(kelvane_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${KELVANE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tarvix)
set(CPACK_PACKAGE_CONTACT "Tarvix <support@kelvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "recover personal data from local backups of iOS devices")
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvane reads the local backups that a computer keeps of an iOS device
and recovers call history, contacts, messages and their attachments,
notes, Safari history and bookmarks, calendar, reminders, voice memos,
camera roll and photos, as HTML reports or copied files. It only ever
reads a backup; protected backups are opened with their backup password.

The package holds the program (kelvane), the command-line tool
(kelvane-cli), which dumps the same content as JSON, CSV, vCard or
iCalendar, and the library both read backups with.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kelvane.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libimobiledevice-utils, usbmuxd")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
