# What `cmake --install` lays out under the prefix, where a desktop looks for
# it: the programs, the launcher entry, the icon in the hicolor theme, the
# AppStream metainfo and the manual pages.

include(GNUInstallDirs)

set(CADRELLE_APP_ID org.cadrelle.Cadrelle)
set(data "${PROJECT_SOURCE_DIR}/data")

install(TARGETS cadrelle cadrelle-split RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${data}/${CADRELLE_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# The metainfo names the project's address and the README's screenshot
# there, with the picture's size as the file has it.
# FIXME: a placeholder until the project has a public address.
set(CADRELLE_HOMEPAGE "https://cadrelle.example.org" CACHE STRING
    "The project's public address, where docs/ is served from")
set(screenshot "${PROJECT_SOURCE_DIR}/docs/cadrelle-window.png")
file(READ "${screenshot}" png_header LIMIT 24 HEX)
if(NOT png_header MATCHES "^89504e470d0a1a0a........49484452(........)(........)")
  message(FATAL_ERROR "${screenshot} is not a PNG picture")
endif()
math(EXPR CADRELLE_SCREENSHOT_WIDTH "0x${CMAKE_MATCH_1}")
math(EXPR CADRELLE_SCREENSHOT_HEIGHT "0x${CMAKE_MATCH_2}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${screenshot}")
configure_file("${data}/${CADRELLE_APP_ID}.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/${CADRELLE_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/${CADRELLE_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The icon: the drawing as it is, and each pixel size rendered from it at
# build time. The small sizes come from a drawing of their own on the pixel
# grid, where the detailed one would blur.
find_program(CADRELLE_RSVG_CONVERT rsvg-convert)
if(NOT CADRELLE_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert draws the icon's sizes: install the Debian package "
                      "librsvg2-bin (scripts/deps.sh does)")
endif()
install(FILES "${data}/icons/cadrelle.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${CADRELLE_APP_ID}.svg")
set(icon_pngs "")
foreach(size 16 22 24 32 48 64 128 256)
  if(size LESS 32)
    set(drawing "${data}/icons/cadrelle-small.svg")
  else()
    set(drawing "${data}/icons/cadrelle.svg")
  endif()
  set(png "${PROJECT_BINARY_DIR}/icons/${size}x${size}/${CADRELLE_APP_ID}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/icons/${size}x${size}"
    COMMAND "${CADRELLE_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${drawing}"
    DEPENDS "${drawing}"
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_pngs "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# The manual pages, compressed as Debian and man-db keep them.
set(man_pages "${PROJECT_SOURCE_DIR}/tools/cadrelle-split/cadrelle-split.1" "${data}/cadrelle.1")
set(man_gz "")
foreach(page IN LISTS man_pages)
  get_filename_component(name "${page}" NAME)
  set(gz "${PROJECT_BINARY_DIR}/man/${name}.gz")
  add_custom_command(OUTPUT "${gz}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${page}" "${gz}"
    DEPENDS "${page}"
    COMMENT "Compressing the manual page ${name}"
    VERBATIM)
  list(APPEND man_gz "${gz}")
endforeach()
install(FILES ${man_gz} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

add_custom_target(cadrelle_desktop_files ALL DEPENDS ${icon_pngs} ${man_gz})
