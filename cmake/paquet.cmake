# The Debian package a shop installs: quillmark-poste in /usr/bin, its desktop entry (the handler
# of quillmark: links) and its icon. Its dependencies are the packages of the libraries the
# executable links to, found by dpkg-shlibdeps (web view, GTK, CUPS, libsecret, OpenSSL…).
#   cd build && cpack -G DEB
set(POSTE_PAQUET_MAINTENEUR "Quillmark" CACHE STRING "Responsable du paquet Debian (champ Maintainer)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark-poste)
set(CPACK_PACKAGE_VENDOR Quillmark)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quillmark Poste, le poste de caisse de Quillmark")
set(CPACK_PACKAGE_DESCRIPTION "Vente au comptoir et aux tables, encaissement, reçus et clôture Z, même hors ligne.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${POSTE_PAQUET_MAINTENEUR}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Receipts go through a CUPS scheduler; the vault key prefers a Secret Service keyring.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-daemon, gnome-keyring")
include(CPack)
