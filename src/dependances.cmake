# System libraries of the station's modules, linked into poste_noyau. One block per concern.

# Printing (libcups)
find_package(Cups REQUIRED)
target_link_libraries(poste_noyau PUBLIC Cups::Cups)

# Vault (libsecret)

# Pages (brotli)

