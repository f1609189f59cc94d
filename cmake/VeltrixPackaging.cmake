# The Debian package, made by CPack's DEB generator from this build tree's install (so packaging
# never builds a second time): `cpack --config build/CPackConfig.cmake`, run by scripts/package.sh.
# dpkg-shlibdeps computes Depends from the installed programs and libraries.

set(VELTRIX_PACKAGE_MAINTAINER "Veltrix developers <veltrix@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Debian wants copyright and changelog files in /usr/share/doc/<package>/, the changelog compressed
# reproducibly (no name, no time stamp in the gzip header).
set(VELTRIX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/veltrix)
execute_process(COMMAND date -u -R -d "${VELTRIX_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE VELTRIX_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/share/doc/veltrix/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/doc/veltrix
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/share/doc/veltrix/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(veltrix_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/share/doc/veltrix/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/share/doc/veltrix/changelog.gz
        DESTINATION ${VELTRIX_DOC_DIR})

# Everything the install lays out, so that scripts/package.sh builds no more than that.
add_custom_target(veltrix_installed_files)
foreach(installed veltrix veltrix-cli veltrix-analyzer tagrelay tagrelay_bundle wardlet veltrix_man veltrix_translations
        veltrix_changelog)
  if(TARGET ${installed})
    add_dependencies(veltrix_installed_files ${installed})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELTRIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
# Everything the default install lays out; the Devel component (headers) stays out.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Veltrix;Unspecified;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /usr/${VELTRIX_PRIVATE_LIBDIR})
# ExifTool runs as a program, and FFmpeg's libraries, MediaInfo and libheif are opened when first
# needed, so no library dependency names them; the SVG icons need Qt's SVG plugins, which Debian 12
# ships in libqt6svg6 (there is no qt6-svg-plugins before Debian 13).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libimage-exiftool-perl, libqt6svg6, libmediainfo0v5, libheif1, ${VELTRIX_FFMPEG_PACKAGES}")
# Qt's own translations of its standard dialogs; the window runs without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "inspector of the technical parameters and metadata of media files
Veltrix shows what is inside audio, video and image files: format, size,
duration, bit rate, one line per media stream, the cover or a thumbnail, and a
tree of every technical parameter and metadata tag that the MediaInfo library,
Exiv2 with libheif and ExifTool can read.
.
It narrows a list of files by name and content, exports the results as text,
HTML, CSV, XML, JSON or binary property list, compares files side by side, and
extracts covers, previews and attachments. Its stream timeline, read by FFmpeg's
libraries, draws the bit rate of each stream over time with its key frames.
veltrix-cli offers the same analyses, exports and timelines from a terminal.")
include(CPack)
