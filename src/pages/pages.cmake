# poste_pages(<cible> <dossier> <dépendances…>): a library holding every file of <dossier>,
# Brotli-compressed, as the page server's table (embarquer.cmake). Set POSTE_PAGES_PE for a PE
# target (Windows), whose assembler has no section stack. Needs BROTLI_OUTIL and poste_coquille.
function(poste_pages cible dossier)
  set(sortie ${CMAKE_CURRENT_BINARY_DIR}/${cible}.cpp)
  set(embarquer ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embarquer.cmake)
  add_custom_command(
    OUTPUT ${sortie}
    COMMAND ${CMAKE_COMMAND} -DDOSSIER=${dossier} -DDESTINATION=${CMAKE_CURRENT_BINARY_DIR}/${cible}.br
            -DSORTIE=${sortie} -DBROTLI=${BROTLI_OUTIL} -DPREFIXE=${cible} -DPE=${POSTE_PAGES_PE}
            -P ${embarquer}
    DEPENDS ${ARGN} ${embarquer}
    COMMENT "Pages ${cible} (brotli)")
  add_library(${cible} OBJECT ${sortie})
  target_link_libraries(${cible} PUBLIC poste_coquille)
endfunction()
