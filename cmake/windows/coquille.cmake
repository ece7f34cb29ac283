# The Windows till: the WebView2 shell (src/plateforme/webview2/), the interface's pages embedded
# Brotli-compressed, and quillmark-poste.exe with WebView2Loader.dll beside it.
add_library(dep_brotlidec STATIC IMPORTED)
set_target_properties(dep_brotlidec PROPERTIES IMPORTED_LOCATION ${DEPS}/lib/libbrotlidec.a
  INTERFACE_INCLUDE_DIRECTORIES ${DEPS}/include)
find_program(BROTLI_OUTIL brotli REQUIRED)

file(GLOB COQUILLE_WEBVIEW2_SOURCES CONFIGURE_DEPENDS ${RACINE}/src/plateforme/webview2/*.cpp)
add_library(poste_coquille STATIC ${COQUILLE_WEBVIEW2_SOURCES} ${RACINE}/src/pages/pages.cpp ${RACINE}/src/lib.cpp)
target_link_libraries(poste_coquille PUBLIC poste_noyau webview2_sdk dep_brotlidec shlwapi)
target_precompile_headers(poste_coquille REUSE_FROM poste_noyau)

set(POSTE_PAGES_PE 1)
include(${RACINE}/src/pages/pages.cmake)

# The interface's Vite build with the same deployment values as the station's.
find_program(NODE node REQUIRED NO_CACHE)
add_custom_target(poste_paquets_interface COMMAND bash ${RACINE}/scripts/npm.sh ui WORKING_DIRECTORY ${RACINE}
                  COMMENT "Paquets npm de ui" VERBATIM)
file(GLOB_RECURSE UI_SOURCES CONFIGURE_DEPENDS ${RACINE}/ui/src/* ${RACINE}/ui/public/* ${RACINE}/ui/*.html)
set(UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ui-dist.stamp
  COMMAND ${CMAKE_COMMAND} -E env POSTE_SERVICE_URL=${POSTE_SERVICE_URL} POSTE_SERVICE_CLE=${POSTE_SERVICE_CLE}
          POSTE_SITE_URL=${POSTE_SITE_URL}
          ${NODE} node_modules/vite/bin/vite.js build --logLevel warn --outDir ${UI_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/ui-dist.stamp
  DEPENDS ${UI_SOURCES} ${RACINE}/ui/vite.config.ts ${RACINE}/ui/package.json ${RACINE}/ui/package-lock.json
  WORKING_DIRECTORY ${RACINE}/ui
  COMMENT "Interface (vite build)")
poste_pages(poste_pages_interface ${UI_DIST} ${CMAKE_BINARY_DIR}/ui-dist.stamp)
add_dependencies(poste_pages_interface poste_paquets_interface)

add_executable(quillmark-poste WIN32 ${RACINE}/src/main.cpp)
target_link_libraries(quillmark-poste PRIVATE poste_pages_interface poste_coquille)
target_link_options(quillmark-poste PRIVATE ${LIEN_STATIQUE})

# The per-user installer, made with Debian's NSIS (its 64-bit stubs).
find_program(MAKENSIS makensis REQUIRED)
set(INSTALLATEUR ${CMAKE_BINARY_DIR}/quillmark-poste-${PROJECT_VERSION}-setup.exe)
add_custom_command(OUTPUT ${INSTALLATEUR}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DDOSSIER=${CMAKE_BINARY_DIR} -DSORTIE=${INSTALLATEUR}
          ${CMAKE_CURRENT_SOURCE_DIR}/installateur.nsi
  DEPENDS quillmark-poste poste-commande ${CMAKE_BINARY_DIR}/WebView2Loader.dll ${CMAKE_CURRENT_SOURCE_DIR}/installateur.nsi
  COMMENT "Installateur ${INSTALLATEUR}")
add_custom_target(installateur ALL DEPENDS ${INSTALLATEUR})
