# Desktop integration: the launcher entry, the icon and the AppStream metadata, installed where
# desktops look for them (the programs and Tagrelay's bundle install from their own folders).
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/resources/veltrix.metainfo.xml
               ${CMAKE_CURRENT_BINARY_DIR}/veltrix.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/veltrix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/veltrix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The sizes freedesktop's hicolor icon theme lists, so that a desktop that looks up a fixed size
# finds the icon there too (SVG files are allowed in any size folder).
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/veltrix.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/veltrix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
