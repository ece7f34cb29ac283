#include "impression/spouleur.hpp"

#include <array>
#include <thread>
#include <utility>

#include <fmt/format.h>

namespace poste {

namespace {

namespace b = plateforme::bits;

struct Etat {
  std::uint32_t masque;
  const char* texte;
};

constexpr std::array<Etat, 8> ETATS_IMPRIMANTE = {{
    {b::IMPRIMANTE_HORS_LIGNE, "imprimante hors ligne"},
    {b::IMPRIMANTE_INDISPONIBLE, "imprimante indisponible"},
    {b::IMPRIMANTE_SANS_PAPIER, "plus de papier"},
    {b::IMPRIMANTE_BOURRAGE, "papier coincé"},
    {b::IMPRIMANTE_CAPOT_OUVERT, "capot ouvert"},
    {b::IMPRIMANTE_PAUSE, "imprimante en pause"},
    {b::IMPRIMANTE_ERREUR, "imprimante en erreur"},
    {b::IMPRIMANTE_INTERVENTION, "intervention requise sur l'imprimante"},
}};

constexpr std::array<Etat, 8> ETATS_TRAVAIL = {{
    {b::TRAVAIL_HORS_LIGNE, "imprimante hors ligne"},
    {b::TRAVAIL_SANS_PAPIER, "plus de papier"},
    {b::TRAVAIL_FILE_BLOQUEE, "imprimante injoignable"},
    {b::TRAVAIL_INTERVENTION, "intervention requise sur l'imprimante"},
    {b::TRAVAIL_ERREUR, "imprimante en erreur"},
    {b::TRAVAIL_PAUSE, "travail mis en pause"},
    {b::TRAVAIL_SUPPRESSION, "travail annulé dans Windows"},
    {b::TRAVAIL_SUPPRIME, "travail annulé dans Windows"},
}};

template <std::size_t N>
std::optional<std::string> premier(const std::array<Etat, N>& table, std::uint32_t statut) {
  for (const Etat& e : table) {
    if (statut & e.masque) return e.texte;
  }
  return std::nullopt;
}

// Watches the job until it leaves the queue; deletes it on a blocking state or after the delay.
Resultat<void> surveiller(plateforme::Imprimante& imprimante, std::uint32_t travail) {
  const auto debut = std::chrono::steady_clock::now();
  for (;;) {
    const auto statut = imprimante.statut_travail(travail);
    if (!statut || travail_imprime(*statut)) return {};
    if (auto texte = texte_blocage_travail(*statut)) {
      imprimante.supprimer_travail(travail);
      return echec(fmt::format("Impression bloquée : {}. Le ticket a été retiré de la file.", *texte));
    }
    const auto ecoule = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - debut);
    if (ecoule >= DELAI_PRISE_EN_CHARGE) {
      imprimante.supprimer_travail(travail);
      return echec(
          fmt::format("L'imprimante n'a pas pris le ticket en {} s : il a été retiré de la file. Vérifiez qu'elle est "
                      "allumée et branchée.",
                      DELAI_PRISE_EN_CHARGE.count()));
    }
    std::this_thread::sleep_for(INTERVALLE_SURVEILLANCE);
  }
}

}  // namespace

std::optional<std::string> texte_blocage_imprimante(std::uint32_t attributs, std::uint32_t statut) {
  if (attributs & b::ATTRIBUT_HORS_LIGNE) return "imprimante hors ligne";
  return premier(ETATS_IMPRIMANTE, statut);
}

std::optional<std::string> texte_blocage_travail(std::uint32_t statut) { return premier(ETATS_TRAVAIL, statut); }

bool travail_imprime(std::uint32_t statut) { return statut & (b::TRAVAIL_IMPRIME | b::TRAVAIL_TERMINE); }

std::optional<std::string> etat_bloquant(plateforme::Imprimante& imprimante) {
  const auto etat = imprimante.lire_etat();
  if (!etat) return std::nullopt;
  return texte_blocage_imprimante(etat->attributs, etat->statut);
}

Resultat<void> envoyer_au_spouleur(const std::string& nom, const std::string& nom_document, std::string_view octets) {
  auto imprimante = plateforme::Imprimante::ouvrir(nom);
  if (!imprimante) return echec(fmt::format("Imprimante introuvable ({}).", imprimante.error()));
  if (auto blocage = etat_bloquant(*imprimante)) return echec(fmt::format("Impression impossible : {}.", *blocage));
  auto travail = imprimante->commencer_travail(nom_document);
  if (!travail) return echec(fmt::format("Le spouleur refuse le travail ({}).", travail.error()));
  auto ecrits = imprimante->envoyer(*travail, octets);
  if (!ecrits) return echec(fmt::format("Envoi à l'imprimante interrompu ({}).", ecrits.error()));
  if (*ecrits != octets.size()) return echec(MSG_ENVOI_INCOMPLET);
  return surveiller(*imprimante, *travail);
}

}  // namespace poste
