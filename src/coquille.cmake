# The station shell: GTK 3 + WebKitGTK 4.1 windows, the bridge, the embedded pages and the
# executable quillmark-poste with its .desktop file.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
find_program(BROTLI_OUTIL brotli REQUIRED)

file(GLOB COQUILLE_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/plateforme/gtk/*.cpp)
add_library(poste_coquille STATIC ${COQUILLE_GTK_SOURCES} ${CMAKE_SOURCE_DIR}/src/pages/pages.cpp ${CMAKE_SOURCE_DIR}/src/lib.cpp)
target_link_libraries(poste_coquille PUBLIC poste_noyau PkgConfig::GTK3 PkgConfig::WEBKITGTK PkgConfig::BROTLIDEC)
target_compile_definitions(poste_coquille PRIVATE
  POSTE_VERSION_MAJEURE=${PROJECT_VERSION_MAJOR}
  POSTE_VERSION_MINEURE=${PROJECT_VERSION_MINOR}
  POSTE_VERSION_CORRECTIVE=${PROJECT_VERSION_PATCH})

include(${CMAKE_SOURCE_DIR}/src/pages/pages.cmake)

# The interface's pages: its Vite build, into the build folder, once its npm packages are there.
include(${CMAKE_SOURCE_DIR}/cmake/node.cmake)
poste_paquets_npm(poste_paquets_interface ui)
file(GLOB_RECURSE UI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/ui/src/* ${CMAKE_SOURCE_DIR}/ui/public/* ${CMAKE_SOURCE_DIR}/ui/*.html)
set(UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
# The pages read the service's address, key and the maker's site at build time (POSTE_* variables):
# the same values as the station's, and a change of them rebuilds the pages.
set(UI_CONFIGURATION ${CMAKE_BINARY_DIR}/ui-configuration.txt)
file(CONFIGURE OUTPUT ${UI_CONFIGURATION} CONTENT "${POSTE_SERVICE_URL}\n${POSTE_SERVICE_CLE}\n${POSTE_SITE_URL}\n")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ui-dist.stamp
  COMMAND ${CMAKE_COMMAND} -E env POSTE_SERVICE_URL=${POSTE_SERVICE_URL} POSTE_SERVICE_CLE=${POSTE_SERVICE_CLE}
          POSTE_SITE_URL=${POSTE_SITE_URL}
          ${NODE} node_modules/vite/bin/vite.js build --logLevel warn --outDir ${UI_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/ui-dist.stamp
  DEPENDS ${UI_SOURCES} ${UI_CONFIGURATION} ${CMAKE_SOURCE_DIR}/ui/vite.config.ts ${CMAKE_SOURCE_DIR}/ui/package.json
          ${CMAKE_SOURCE_DIR}/ui/package-lock.json
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui
  COMMENT "Interface (vite build)")
poste_pages(poste_pages_interface ${UI_DIST} ${CMAKE_BINARY_DIR}/ui-dist.stamp)
add_dependencies(poste_pages_interface poste_paquets_interface)

add_executable(quillmark-poste ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(quillmark-poste PRIVATE poste_pages_interface poste_coquille)

include(GNUInstallDirs)
install(TARGETS quillmark-poste RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/src/quillmark-poste.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/ui/src/theme/logo-clair.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME quillmark-poste.svg)

# Baseline of the start-up benchmark (bench/demarrage_coquille.sh).
if(BUILD_TESTING)
  add_executable(quillmark-fenetre-nue ${CMAKE_SOURCE_DIR}/bench/fenetre_nue.cpp)
  target_link_libraries(quillmark-fenetre-nue PRIVATE PkgConfig::GTK3 PkgConfig::WEBKITGTK)
endif()
