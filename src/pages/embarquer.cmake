# Build step (cmake -P): compresses every file of DOSSIER with the brotli tool into DESTINATION and
# writes SORTIE, a C++ source whose table maps each page's path to its compressed bytes (pulled in
# with .incbin, so large fonts cost no compile time).
#   cmake -DDOSSIER=… -DDESTINATION=… -DSORTIE=… -DBROTLI=… -DPREFIXE=… [-DPE=1] -P embarquer.cmake
file(REMOVE_RECURSE ${DESTINATION})
file(MAKE_DIRECTORY ${DESTINATION})
file(GLOB_RECURSE fichiers LIST_DIRECTORIES false RELATIVE ${DOSSIER} ${DOSSIER}/*)
list(SORT fichiers)
if(NOT fichiers)
  message(FATAL_ERROR "aucune page dans ${DOSSIER}")
endif()

set(asm "")
set(declarations "")
set(table "")
set(i 0)
foreach(relatif ${fichiers})
  set(compresse ${DESTINATION}/${i}.br)
  execute_process(COMMAND ${BROTLI} --quality=11 --force --output=${compresse} ${DOSSIER}/${relatif}
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "brotli a échoué sur ${relatif}")
  endif()
  set(nom ${PREFIXE}_${i})
  string(APPEND asm "  \".balign 16\\n${nom}:\\n.incbin \\\"${compresse}\\\"\\n${nom}_fin:\\n\"\n")
  string(APPEND declarations "extern \"C\" const unsigned char ${nom}[], ${nom}_fin[];\n")
  string(APPEND table "      {\"/${relatif}\", ${nom}, ${nom}_fin},\n")
  math(EXPR i "${i} + 1")
endforeach()

# PE's assembler has no section stack: the read-only section there, then back to code.
if(PE)
  set(section_debut ".section .rdata,\\\"dr\\\"\\n")
  set(section_fin ".text\\n")
else()
  set(section_debut ".pushsection .rodata\\n")
  set(section_fin ".popsection\\n")
endif()

file(WRITE ${SORTIE} "// Generated from ${DOSSIER}; do not edit.
#include \"pages/pages.hpp\"

__asm__(\"${section_debut}\"
${asm}  \"${section_fin}\");

${declarations}
namespace poste::pages {
std::span<const PageEmbarquee> embarquees() {
  static const PageEmbarquee table[] = {
${table}  };
  return table;
}
}  // namespace poste::pages
")
