# System libraries of the station's modules, linked into poste_noyau. One block per concern.

# Printing (libcups)

# Vault (libsecret)

# Pages (brotli)

