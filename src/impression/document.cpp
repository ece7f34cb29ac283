/*
 * Reads a printable document from JSON, then checks its size as a separate step.
 * lire_document_json walks the blocs in order, lire_bloc picks the variant from the tag, and
 * lire_texte reads the one variant that has content; the first error ends the reading. The
 * converter registered in types::document checks form only, so a caller must still run
 * valider_document on the result before printing it.
 */
#include "impression/document.hpp"

#include <fmt/format.h>

#include "commandes/lecture.hpp"
#include "texte/unicode.hpp"

namespace poste {

namespace {

using lecture::cles_connues;
using lecture::dans;
using lecture::type_invalide;

// Has three outcomes: an error for a wrong type, an empty optional for an absent or null key, and
// the value itself. An unset flag thus stays distinct from an explicit false.
Resultat<std::optional<bool>> drapeau(const Json& objet, const char* cle, std::string_view ou) {
  auto it = objet.find(cle);
  if (it == objet.end() || it->is_null()) return std::optional<bool>();
  if (!it->is_boolean()) return echec(type_invalide(*it, fmt::format("a boolean for field `{}`", cle), ou));
  return std::optional<bool>(it->get<bool>());
}

Resultat<std::optional<Alignement>> alignement(const Json& objet, std::string_view ou) {
  auto it = objet.find("alignement");
  if (it == objet.end() || it->is_null()) return std::optional<Alignement>();
  if (!it->is_string()) return echec(type_invalide(*it, "a string or null for field `alignement`", ou));
  const auto& s = it->get_ref<const std::string&>();
  // The match is exact, so "Centre" with a capital is refused as an unknown variant.
  if (s == "gauche") return std::optional(Alignement::Gauche);
  if (s == "centre") return std::optional(Alignement::Centre);
  if (s == "droite") return std::optional(Alignement::Droite);
  return echec(fmt::format("unknown variant `{}`, expected one of `gauche`, `centre`, `droite`{}", s, dans(ou)));
}

Resultat<Texte> lire_texte(const Json& v, std::string_view ou) {
  // The bloc arrives whole, tag included, so "type" has to be in this list or every text bloc
  // would be refused.
  if (auto r = cles_connues(v, {"type", "texte", "alignement", "gras", "double"}, ou); !r) {
    return std::unexpected(r.error());
  }
  auto texte = v.find("texte");
  if (texte == v.end()) return echec(fmt::format("missing field `texte`{}", dans(ou)));
  // Null is refused here, unlike in the optional keys, but an empty string is accepted.
  if (!texte->is_string()) return echec(type_invalide(*texte, "a string for field `texte`", ou));
  auto a = alignement(v, ou);
  if (!a) return std::unexpected(a.error());
  auto gras = drapeau(v, "gras", ou);
  if (!gras) return std::unexpected(gras.error());
  auto double_taille = drapeau(v, "double", ou);
  if (!double_taille) return std::unexpected(double_taille.error());
  return Texte{texte->get<std::string>(), *a, *gras, *double_taille};
}

Resultat<Bloc> lire_bloc(const Json& v, std::size_t rang) {
  // The rank counts from zero: an error in the third bloc names blocs[2].
  const std::string ou = fmt::format("blocs[{}]", rang);
  if (!v.is_object()) return echec(type_invalide(v, "internally tagged enum Bloc", ou));
  auto type = v.find("type");
  if (type == v.end()) return echec(fmt::format("missing field `type`{}", dans(ou)));
  if (!type->is_string()) return echec(type_invalide(*type, "a string for field `type`", ou));
  const auto& tag = type->get_ref<const std::string&>();
  if (tag == "texte") return lire_texte(v, ou);
  if (tag == "separateur") return Separateur{};
  if (tag == "saut") return Saut{};
  return echec(fmt::format("unknown variant `{}`, expected one of `texte`, `separateur`, `saut`{}", tag, dans(ou)));
}

// Stricter than drapeau: an absent key is an error, and so is null, which fails the boolean test.
Resultat<bool> booleen_requis(const Json& objet, const char* cle) {
  auto it = objet.find(cle);
  if (it == objet.end()) return echec(fmt::format("missing field `{}`", cle));
  if (!it->is_boolean()) return echec(type_invalide(*it, fmt::format("a boolean for field `{}`", cle), ""));
  return it->get<bool>();
}

Resultat<Converti> convertir_document(const Json& v) {
  auto r = lire_document_json(v);
  if (!r) return std::unexpected(r.error());
  return Converti::de(std::move(*r));
}

}  // namespace

Resultat<Document> lire_document_json(const Json& v) {
  if (!v.is_object()) return echec(type_invalide(v, "struct Document", ""));
  if (auto r = cles_connues(v, {"blocs", "couper", "ouvrirTiroir"}, ""); !r) return std::unexpected(r.error());
  auto blocs = v.find("blocs");
  if (blocs == v.end()) return echec("missing field `blocs`");
  if (!blocs->is_array()) return echec(type_invalide(*blocs, "a sequence for field `blocs`", ""));
  Document document;
  document.blocs.reserve(blocs->size());
  for (std::size_t i = 0; i < blocs->size(); ++i) {
    auto bloc = lire_bloc((*blocs)[i], i);
    if (!bloc) return std::unexpected(bloc.error());
    document.blocs.push_back(std::move(*bloc));
  }
  // The flags are read after the blocs, so a faulty bloc is reported before a missing couper.
  auto couper = booleen_requis(v, "couper");
  if (!couper) return std::unexpected(couper.error());
  auto tiroir = booleen_requis(v, "ouvrirTiroir");
  if (!tiroir) return std::unexpected(tiroir.error());
  document.couper = *couper;
  document.ouvrir_tiroir = *tiroir;
  return document;
}

Resultat<void> valider_document(const Document& document) {
  // Both limits are inclusive: 600 blocs pass and 601 are refused. Lines are measured in scalars,
  // not bytes, so 256 "é" pass although they take 512 bytes in UTF-8. Separators and blank lines
  // count as blocs but have no length to check.
  if (document.blocs.size() > MAX_BLOCS) return echec(MSG_DOCUMENT_TROP_LONG);
  for (const Bloc& bloc : document.blocs) {
    const auto* texte = std::get_if<Texte>(&bloc);
    if (texte && unicode::compter_scalaires(texte->texte) > MAX_CARACTERES_LIGNE)
      return echec(MSG_LIGNE_TROP_LONGUE);
  }
  return {};
}

namespace types {
// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this source file.
const TypeArgument document{"Document", convertir_document};
}

}  // namespace poste
