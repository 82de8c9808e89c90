# The Debian package, built by CPack from what the install rules put under /usr. Build it
# with scripts/build-deb.sh: it configures a tree of its own with the prefix /usr and
# Debian's hardening flags, and dates the files from the changelog. Its dependencies are
# worked out from the binaries by dpkg-shlibdeps.
set(MOSAIQ_MAINTAINER "Vexa Development Team <mosaiq@vexa.invalid>")
set(mosaiq_docdir "${CMAKE_INSTALL_DATAROOTDIR}/doc/mosaiq")

# The package's copyright and changelog, as Debian keeps them for every package. They belong
# to the package only: `cmake --install` leaves them out.
set(changelog_gz "${PROJECT_BINARY_DIR}/debian/changelog.gz")
configure_file("${MOSAIQ_DEBIAN_CHANGELOG}" "${PROJECT_BINARY_DIR}/debian/changelog" COPYONLY)
add_custom_command(OUTPUT "${changelog_gz}"
  COMMAND gzip -9nkf changelog
  DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog"
  WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/debian"
  COMMENT "Compressing the package changelog"
  VERBATIM)
add_custom_target(mosaiq_package_changelog ALL DEPENDS "${changelog_gz}")
install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/copyright" "${changelog_gz}"
  DESTINATION "${mosaiq_docdir}" COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# One package of everything: the install rules' default component and the Debian files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL_IN_ONE_PACKAGE ON)
set(CPACK_COMPONENTS_ALL "${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME};debian")
set(CPACK_PACKAGE_NAME mosaiq)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Vexa Development Team")
set(CPACK_PACKAGE_CONTACT "${MOSAIQ_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile puzzle that solves itself")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# The package and CPack's staging folder go to the build tree, wherever cpack runs from.
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
# The programs are stripped as dh_strip does it, symbols and notes included.
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/MosaiqStripPackage.cmake")
set(CPACK_MOSAIQ_STRIP "${CMAKE_STRIP}")
set(CPACK_MOSAIQ_GAMESDIR "${MOSAIQ_INSTALL_GAMESDIR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MOSAIQ_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without the toolkit's Wayland platform the window cannot open on a Wayland-only session;
# without its image format plugins a picture of one's own can be PNG, JPEG, BMP or GIF only
# (WebP and TIFF come with the plugins). Neither is a library the programs link to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# xz: the fewest-moves tables, most of the package, pack to half of what gzip makes of them.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# On two threads xz packs the tables in blocks side by side, a fifth off the package's
# time; the bytes are the same for any number of threads above one, so a fixed count keeps
# them the same on every machine (one thread would give other bytes).
set(CPACK_THREADS 2)
# The extended description after the summary line; CPack indents it and turns the empty
# line into the control file's paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Mosaiq cuts one of nine built-in pictures into a 5 x 5 sliding-tile puzzle,
shuffles it, and solves it by itself, move by move, every move sliding on
screen. With Auto-Run on it moves on to the next picture after each solve.
Tiles can also be slid by hand, the board scrambled again, or another
picture picked.

The package also holds mosaiq-solve, the same solver on the command line,
for scripts and checks.")
include(CPack)
