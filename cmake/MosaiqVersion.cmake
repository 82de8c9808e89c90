# The version of the project is the one of its project() call. The programs (through a
# generated header), the manual pages and the package all take it from there.
#
# The release date comes from the metainfo's release entry for this version, and the
# package changelog must begin with this version: a version without both is refused here
# rather than shipped with stale release notes.
set(MOSAIQ_METAINFO "${PROJECT_SOURCE_DIR}/res/desktop/io.github.vexa.Mosaiq.metainfo.xml")
set(MOSAIQ_DEBIAN_CHANGELOG "${PROJECT_SOURCE_DIR}/cmake/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${MOSAIQ_METAINFO}" "${MOSAIQ_DEBIAN_CHANGELOG}")

file(READ "${MOSAIQ_METAINFO}" metainfo)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT metainfo MATCHES "<release version=\"${version_pattern}\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR
    "${MOSAIQ_METAINFO} has no <release version=\"${PROJECT_VERSION}\" date=\"YYYY-MM-DD\"> entry")
endif()
set(MOSAIQ_RELEASE_DATE "${CMAKE_MATCH_1}")

file(STRINGS "${MOSAIQ_DEBIAN_CHANGELOG}" changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^mosaiq \\(${version_pattern}\\) ")
  message(FATAL_ERROR "${MOSAIQ_DEBIAN_CHANGELOG} does not begin with version ${PROJECT_VERSION}")
endif()

configure_file("${CMAKE_CURRENT_LIST_DIR}/MosaiqVersion.h.in"
  "${PROJECT_BINARY_DIR}/generated/MosaiqVersion.h" @ONLY)
add_library(mosaiq_version INTERFACE)
target_include_directories(mosaiq_version INTERFACE "${PROJECT_BINARY_DIR}/generated")
