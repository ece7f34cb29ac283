# Node.js for the interface's build and the npm-based tests. The node on the PATH must be at least
# Vite's floor; scripts/paquets.sh installs one that is when the system's is older (Debian 12's).
# Not cached: installing a newer node is seen at the next configure.
find_program(NODE node NO_CACHE)
find_program(NPM npm NO_CACHE)
if(NOT NODE OR NOT NPM)
  message(FATAL_ERROR "Node.js et npm sont introuvables : lancez bash scripts/paquets.sh, qui les installe.")
endif()
execute_process(COMMAND ${NODE} -e "process.stdout.write(process.versions.node)"
                OUTPUT_VARIABLE NODE_VERSION RESULT_VARIABLE node_statut)
if(NOT node_statut EQUAL 0 OR NODE_VERSION VERSION_LESS 20.19
   OR (NODE_VERSION VERSION_GREATER_EQUAL 21 AND NODE_VERSION VERSION_LESS 22.12))
  message(FATAL_ERROR "Node.js ${NODE_VERSION} (${NODE}) ne convient pas : l'interface demande Node.js "
                      "20.19 ou plus récent (22.12 ou plus récent en 22). Lancez bash scripts/paquets.sh, "
                      "qui en installe un.")
endif()

# poste_paquets_npm(<cible> <dossier> [ALL]): a target that installs <dossier>'s npm packages as
# locked (npm ci) when node_modules is missing or older than the lock file; a no-op otherwise.
function(poste_paquets_npm cible dossier)
  set(tous)
  if("ALL" IN_LIST ARGN)
    set(tous ALL)
  endif()
  add_custom_target(${cible} ${tous}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/npm.sh ${dossier}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Paquets npm de ${dossier}"
    VERBATIM)
endfunction()
