# `cmake --install` and the Debian packages (`cpack`, through scripts/package):
#   kestrova          the program in /usr/games, its desktop entries, icons, AppStream
#                     metadata, the MIME type of inputs files and its manual page
#   kestrova-data     the architecture-independent data in /usr/share/games/kestrova/data
#   kestrova-services the server in /usr/bin, its systemd unit and /etc/kestrova/services.json
# The game's version is the one its runs are recorded with.
file(STRINGS ${PROJECT_SOURCE_DIR}/game/ghost/run_inputs.h version_line REGEX "kGameVersion = ")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" KESTROVA_VERSION "${version_line}")
set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(gen ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${gen})

# The game.
install(TARGETS kestrova RUNTIME DESTINATION ${KESTROVA_INSTALL_GAMEDIR} COMPONENT game)
install(FILES ${pkg}/kestrova.desktop ${pkg}/kestrova-replay.desktop DESTINATION share/applications COMPONENT game)
install(FILES ${pkg}/org.kestrova.Kestrova.metainfo.xml DESTINATION share/metainfo COMPONENT game)
install(FILES ${pkg}/kestrova-inputs.xml DESTINATION share/mime/packages RENAME kestrova.xml COMPONENT game)
install(FILES ${pkg}/kestrova.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${KESTROVA_INSTALL_DATADIR} COMPONENT data)
# The server.
install(TARGETS kestrova-services RUNTIME DESTINATION bin COMPONENT services)
install(FILES ${pkg}/kestrova-services/kestrova-services.service DESTINATION lib/systemd/system COMPONENT services)
# /etc/kestrova for the packages (prefix /usr); under another prefix, its own etc/.
include(GNUInstallDirs)
install(FILES ${pkg}/kestrova-services/services.json DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/kestrova
        COMPONENT services)

# Generated: icons in the hicolor sizes, manual pages from --help, compressed changelogs.
find_program(KESTROVA_RSVG rsvg-convert)
find_program(KESTROVA_HELP2MAN help2man)
find_program(KESTROVA_GZIP gzip)
set(generated)
if(KESTROVA_RSVG)
  foreach(size 32 48 64 128 256)
    set(png ${gen}/icons/${size}x${size}/kestrova.png)
    add_custom_command(OUTPUT ${png} COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/icons/${size}x${size}
                       COMMAND ${KESTROVA_RSVG} -w ${size} -h ${size} ${pkg}/kestrova.svg -o ${png}
                       DEPENDS ${pkg}/kestrova.svg VERBATIM)
    list(APPEND generated ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT game)
  endforeach()
endif()
# A manual page from the program's --help, in `section`, installed with `component`.
function(kestrova_manual_page program section name component)
  set(out ${gen}/${program}.${section})
  add_custom_command(OUTPUT ${out}.gz
                     COMMAND ${KESTROVA_HELP2MAN} --no-info --no-discard-stderr --section=${section} --name=${name}
                             --version-string=${KESTROVA_VERSION} --output=${out} $<TARGET_FILE:${program}>
                     COMMAND ${KESTROVA_GZIP} -9nf ${out}
                     DEPENDS ${program} VERBATIM)
  install(FILES ${out}.gz DESTINATION share/man/man${section} COMPONENT ${component})
  set(generated ${generated} ${out}.gz PARENT_SCOPE)
endfunction()
if(KESTROVA_HELP2MAN AND KESTROVA_GZIP)
  kestrova_manual_page(kestrova 6 "the car game" game)
  kestrova_manual_page(kestrova-services 1 "game services server" services)
endif()
if(KESTROVA_GZIP)
  add_custom_command(OUTPUT ${gen}/changelog.Debian.gz
                     COMMAND ${KESTROVA_GZIP} -9nc ${pkg}/changelog > ${gen}/changelog.Debian.gz
                     DEPENDS ${pkg}/changelog)
  list(APPEND generated ${gen}/changelog.Debian.gz)
endif()
add_custom_target(kestrova_install_files ALL DEPENDS ${generated})
foreach(component game data services)
  set(package kestrova)
  if(NOT component STREQUAL "game")
    set(package kestrova-${component})
  endif()
  install(FILES ${pkg}/copyright DESTINATION share/doc/${package} COMPONENT ${component})
  if(KESTROVA_GZIP)
    install(FILES ${gen}/changelog.Debian.gz DESTINATION share/doc/${package} COMPONENT ${component})
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/kestrova COMPONENT game)

# Debian packages with CPack; dependencies on shared libraries come from dpkg-shlibdeps.
set(KESTROVA_DEB_VERSION ${KESTROVA_VERSION}-1)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VERSION ${KESTROVA_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data services)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Kestrova developers <support@kestrova.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrova.example/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME kestrova)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "kestrova-data (= ${KESTROVA_DEB_VERSION}), fonts-dejavu-core")
set(CPACK_COMPONENT_GAME_DESCRIPTION "car game: collect classic cars and race them
Kestrova is a car game about collecting classic cars: a camera pointed at
a printed target of a model car adds it to the garage, where paints unlock
with points, and the cars race in short challenges on a circuit and a
coast road, against a computer driver or a ghost, with leaderboards and a
profile that follows the player.")
set(CPACK_DEBIAN_DATA_PACKAGE_NAME kestrova-data)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DATA_DESCRIPTION "car game: collect classic cars and race them (data)
The records, tracks, sounds, textures, ghosts and scan targets of the
Kestrova car game.")
set(CPACK_DEBIAN_SERVICES_PACKAGE_NAME kestrova-services)
set(CPACK_DEBIAN_SERVICES_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVICES_PACKAGE_DEPENDS "kestrova (= ${KESTROVA_DEB_VERSION})")
set(CPACK_DEBIAN_SERVICES_PACKAGE_RECOMMENDS "geoip-database")
set(CPACK_DEBIAN_SERVICES_PACKAGE_CONTROL_EXTRA
    ${pkg}/kestrova-services/conffiles ${pkg}/kestrova-services/postinst ${pkg}/kestrova-services/postrm)
set(CPACK_DEBIAN_SERVICES_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SERVICES_DESCRIPTION "game services server for the Kestrova car game
Sign-in, leaderboards with verified runs, cloud values and network facts
for the Kestrova car game, as a systemd service configured in
/etc/kestrova/services.json.")
set(CPACK_WARN_ON_ABSOLUTE_INSTALL_DESTINATION OFF)
include(CPack)
