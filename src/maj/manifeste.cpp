/*
 * Turns the update manifest's JSON into a Manifeste for one platform and builds the manifest's
 * address from a host. A missing or malformed version, package address or signature refuses the
 * whole text, while notes and date fall back to empty.
 */
#include "maj/manifeste.hpp"

#include <fmt/format.h>

#include "maj/version.hpp"
#include "plateforme/http.hpp"
#include "plateforme/minisign.hpp"

namespace poste::maj {

namespace {

std::string texte_ou_vide(const Json& objet, const char* cle) {
  auto it = objet.find(cle);
  return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Resultat<Manifeste> lire_manifeste(std::string_view texte, std::string_view plateforme) {
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested next.
  const Json j = Json::parse(texte, nullptr, false);
  if (j.is_discarded()) return echec("manifeste illisible : ce n'est pas du JSON");
  if (!j.is_object()) return echec("manifeste illisible : objet JSON attendu");
  Manifeste m;
  const auto version = j.find("version");
  if (version == j.end() || !version->is_string()) return echec("manifeste sans version");
  m.version = version->get<std::string>();
  if (auto v = lire_version(m.version); !v) return echec("manifeste : " + v.error());
  m.notes = texte_ou_vide(j, "notes");
  m.date = texte_ou_vide(j, "pub_date");
  const auto plateformes = j.find("platforms");
  // The order matters: looking up an absent key with [] on a constant object is undefined, so
  // `contains` has to come first.
  if (plateformes == j.end() || !plateformes->is_object() || !plateformes->contains(plateforme) ||
      !(*plateformes)[std::string(plateforme)].is_object()) {
    return echec(fmt::format("aucun paquet pour {} dans le manifeste", plateforme));
  }
  const auto& p = (*plateformes)[std::string(plateforme)];
  m.url = texte_ou_vide(p, "url");
  if (!plateforme::http::adresse_http(m.url)) return echec("manifeste : adresse du paquet absente ou refusée");
  auto signature = plateforme::minisign::base64_decoder(texte_ou_vide(p, "signature"));
  if (!signature) return echec("manifeste : signature du paquet absente ou illisible");
  m.signature.assign(signature->begin(), signature->end());
  // The size may be absent, but a stated one must be a positive whole number: 0, -5, 1.5 and "12"
  // are all refused.
  if (const auto taille = p.find("size"); taille != p.end()) {
    if (!taille->is_number_unsigned() || taille->get<std::uint64_t>() == 0) return echec("manifeste : taille du paquet illisible");
    m.taille = taille->get<std::uint64_t>();
  }
  return m;
}

// Drops all trailing slashes, so a host set with or without them gives the same address.
std::string adresse_manifeste(std::string_view hote) {
  while (hote.ends_with('/')) hote.remove_suffix(1);
  return std::string(hote) + std::string(CHEMIN_MANIFESTE);
}

}  // namespace poste::maj
