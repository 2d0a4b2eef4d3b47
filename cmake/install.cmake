# make install, and the Debian package, which is the same tree: the
# programs, the desktop entry, the icon, the AppStream metainfo and the man
# pages in English and French, under CMAKE_INSTALL_PREFIX (DESTDIR honoured,
# as for every cmake --install).
include(GNUInstallDirs)

# The AppStream id, which the desktop entry's file name repeats.
set(TESTRS232_APP_ID io.github.testrs232.testrs232)

set(programs testrs232 testrs232-ports testrs232-loop)
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/dist/${TESTRS232_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/testrs232.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The releases, their versions and dates, are debian/changelog's
# (cmake/version.cmake), so that a rebuild gives the same file.
set(TESTRS232_PROVIDES "")
foreach(program IN LISTS programs)
  string(APPEND TESTRS232_PROVIDES "    <binary>${program}</binary>\n")
endforeach()
string(STRIP "${TESTRS232_PROVIDES}" TESTRS232_PROVIDES)
set(TESTRS232_METAINFO ${PROJECT_BINARY_DIR}/dist/${TESTRS232_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/dist/${TESTRS232_APP_ID}.metainfo.xml.in ${TESTRS232_METAINFO} @ONLY)
install(FILES ${TESTRS232_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages: roff, with the version filled in; a French page per program.
set(TESTRS232_MAN_PAGES)
foreach(program IN LISTS programs)
  foreach(language en fr)
    set(page ${PROJECT_BINARY_DIR}/dist/man/${language}/${program}.1)
    configure_file(${PROJECT_SOURCE_DIR}/dist/man/${language}/${program}.1.in ${page} @ONLY)
    list(APPEND TESTRS232_MAN_PAGES ${page})
    if(language STREQUAL "en")
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    endif()
  endforeach()
endforeach()
