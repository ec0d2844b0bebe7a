# Installing as a desktop program (`make install`) and the Debian package
# (`make package`). Included last, when every program's target is known.

include(GNUInstallDirs)
# The package's documents go under its own name, as Debian has them.
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vorlamo)

# The name the desktop knows the program by: menu entry, icon and metainfo.
set(VORLAMO_APP_ID org.example.vorlamo)

install(TARGETS vorlamo vorlamo-newdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vorlamo-catalogue)
  install(TARGETS vorlamo-catalogue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Icons: drawn at build time by the code that draws the window icon.
set(icon_dir ${PROJECT_BINARY_DIR}/icons)
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_files ${icon_dir}/scalable/apps/${VORLAMO_APP_ID}.svg)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/${VORLAMO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:vorlamo-icons> ${icon_dir} ${VORLAMO_APP_ID}
  DEPENDS vorlamo-icons
  COMMENT "Drawing the program's icons"
  VERBATIM)

# Manual pages and the changelog, compressed as Debian wants them (no name,
# no time stamp, so the package is the same at every build).
set(man_pages vorlamo vorlamo-newdb)
if(TARGET vorlamo-catalogue AND EXISTS ${PROJECT_SOURCE_DIR}/docs/man/vorlamo-catalogue.1)
  list(APPEND man_pages vorlamo-catalogue)
endif()
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
set(gzipped)
foreach(source IN LISTS man_pages ITEMS changelog)
  if(source STREQUAL "changelog")
    set(input ${PROJECT_BINARY_DIR}/packaging/changelog)
    set(output ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  else()
    set(input ${PROJECT_SOURCE_DIR}/docs/man/${source}.1)
    set(output ${PROJECT_BINARY_DIR}/man/${source}.1.gz)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${input} ${output}
    DEPENDS ${input}
    VERBATIM)
  list(APPEND gzipped ${output})
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${icon_files} ${gzipped})

configure_file(desktop/${VORLAMO_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/desktop/${VORLAMO_APP_ID}.metainfo.xml @ONLY)
install(FILES desktop/${VORLAMO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${VORLAMO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${icon_sizes})
  install(FILES ${icon_dir}/${size}x${size}/apps/${VORLAMO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_dir}/scalable/apps/${VORLAMO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(page ${man_pages})
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${doc_dir})

# make package: a .deb whose dependencies dpkg-shlibdeps finds in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlamo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture catalogue in one encrypted file")
set(CPACK_PACKAGE_DESCRIPTION "Vorlamo keeps pictures, whole JPEG and BMP files byte for byte, inside one
encrypted SQLCipher catalogue file, in a tree of folders with a note on every
folder and picture. Pictures can be bookmarked, found by name, saved, printed
or made the desktop's wallpaper, and folders can be locked with a password.
The user interface is Chinese.")
set(CPACK_PACKAGE_CONTACT "Vorlamo <${MakerEMail}>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MakerWebSite})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wqy-microhei | fonts-noto-cjk, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
