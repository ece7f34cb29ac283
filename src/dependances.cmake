# System libraries of the station's modules, linked into poste_noyau. One block per concern.

# Text: UTF-8 decoding and Unicode categories (utf8proc)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
target_link_libraries(poste_noyau PUBLIC PkgConfig::UTF8PROC)

# Printing (libcups)
find_package(Cups REQUIRED)
target_link_libraries(poste_noyau PUBLIC Cups::Cups)

# Vault (libsecret)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(poste_noyau PUBLIC PkgConfig::LIBSECRET)
# The vault's entropy: 38 ASCII bytes, the same on every station; entries written with one value
# cannot be read with another, so changing it makes every station's vault unreadable.
set(POSTE_COFFRE_ENTROPIE "quillmark-poste/coffre-de-session/v1.0" CACHE STRING "Entropie du coffre (38 octets ASCII)")
target_compile_definitions(poste_noyau PUBLIC POSTE_COFFRE_ENTROPIE="${POSTE_COFFRE_ENTROPIE}")

# Pages (brotli)


# Updates: the updater's HTTP (libsoup 3, which the web view already brings)
pkg_check_modules(LIBSOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
target_link_libraries(poste_noyau PUBLIC PkgConfig::LIBSOUP)
