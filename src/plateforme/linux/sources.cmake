# The Linux implementations of the platform layer (the neutral headers of src/plateforme/). A
# Windows list sits beside it, in src/plateforme/windows/; their system libraries are in src/dependances.cmake.
file(GLOB POSTE_PLATEFORME_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
