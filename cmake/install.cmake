# make install: the window, testrs232-ports, the window's desktop entry and its icon, under
# CMAKE_INSTALL_PREFIX (DESTDIR honoured, as for every cmake --install).
include(GNUInstallDirs)

install(TARGETS testrs232 testrs232-ports RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/dist/testrs232.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/testrs232.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
