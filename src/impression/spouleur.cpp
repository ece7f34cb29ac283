/*
 * Sends a document's bytes to a named printer as one job, then polls that job until it has
 * printed, left the queue, met a blocking state or run out of time. Two ordered tables turn a set
 * of troubles into one French phrase: the printer's is consulted before a job exists, the job's at
 * each answered poll. The first step that fails ends the call with a sentence of its own. The
 * watch's delay is the one value calls have in common, an atomic read once as each watch starts.
 */
#include "impression/spouleur.hpp"

#include <array>
#include <atomic>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "texte/mots.hpp"

namespace poste {

namespace {

using plateforme::Trouble;
using plateforme::Troubles;

struct Etat {
  Trouble trouble;
  std::string_view texte;
};

// The order is the priority: a printer both offline and out of paper is reported as "imprimante
// hors ligne". The general entries come last, so they show only when no precise cause matched.
constexpr std::array<Etat, 8> ETATS_IMPRIMANTE = {{
    {Trouble::HorsLigne, "imprimante hors ligne"},
    {Trouble::Indisponible, "imprimante indisponible"},
    {Trouble::SansPapier, "plus de papier"},
    {Trouble::Bourrage, "papier coincé"},
    {Trouble::CapotOuvert, "capot ouvert"},
    {Trouble::Pause, "imprimante en pause"},
    {Trouble::Erreur, "imprimante en erreur"},
    {Trouble::Intervention, "intervention requise sur l'imprimante"},
}};

// A function, not a constant: its last words name the system.
std::array<Etat, 7> etats_travail() {
  // Shorter than the printer's table: a job whose only trouble is a jam or an open cover matches
  // nothing here, so its watch goes on until the delay ends.
  return {{
      {Trouble::HorsLigne, "imprimante hors ligne"},
      {Trouble::SansPapier, "plus de papier"},
      {Trouble::Injoignable, "imprimante injoignable"},
      {Trouble::Intervention, "intervention requise sur l'imprimante"},
      {Trouble::Erreur, "imprimante en erreur"},
      {Trouble::Pause, "travail mis en pause"},
      {Trouble::Annule, mot(Mot::TravailAnnule)},
  }};
}

template <std::size_t N>
std::optional<std::string> premier(const std::array<Etat, N>& table, Troubles troubles) {
  for (const Etat& e : table) {
    // The text is copied into a string of its own because the job table is a temporary that is
    // gone once the caller's expression ends.
    if (troubles.contient(e.trouble)) return std::string(e.texte);
  }
  return std::nullopt;
}

std::atomic<std::chrono::seconds::rep> delai_prise_en_charge{DELAI_PRISE_EN_CHARGE.count()};

// Watches the job until it leaves the queue; deletes it on a blocking state or after the delay.
// A printing system that stops answering is not a job that left: the watch goes on asking, and
// says so if it never answers again within the delay.
Resultat<void> surveiller(plateforme::Imprimante& imprimante, std::uint32_t travail) {
  const auto debut = std::chrono::steady_clock::now();
  const std::chrono::seconds delai{delai_prise_en_charge.load()};
  // Holds the error of the latest poll if it failed; one good answer clears it. At the deadline it
  // tells a silent system from a job that is merely still waiting.
  std::optional<std::string> muet;
  for (;;) {
    const auto lu = imprimante.etat_travail(travail);
    if (!lu) {
      muet = lu.error();
    } else {
      muet.reset();
      const auto& etat = *lu;
      // An empty state means the job is no longer in the queue and counts as success. This comes
      // before the troubles, so a job already printed is not reported as blocked.
      if (!etat || etat->imprime) return {};
      if (auto texte = texte_blocage_travail(etat->troubles)) {
        imprimante.supprimer_travail(travail);
        return echec(fmt::format("Impression bloquée : {}. Le ticket a été retiré de la file.", *texte));
      }
    }
    // Truncated to whole seconds: 7.9 s counts as 7, so a delay of 8 ends at the first poll from
    // 8.0 s on. The test follows the poll, so even a zero delay asks once.
    const auto ecoule = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - debut);
    // Must precede the plain time-out below, whose condition is also true here but whose sentence
    // would claim that the printer never took the ticket.
    if (ecoule >= delai && muet) {
      imprimante.supprimer_travail(travail);
      return echec(fmt::format(
          "Le système d'impression ne répond plus ({}) : le ticket n'a peut-être pas été imprimé. Vérifiez "
          "l'imprimante avant de l'imprimer à nouveau.",
          *muet));
    }
    if (ecoule >= delai) {
      imprimante.supprimer_travail(travail);
      return echec(
          fmt::format("L'imprimante n'a pas pris le ticket en {} s : il a été retiré de la file. Vérifiez qu'elle est "
                      "allumée et branchée.",
                      delai.count()));
    }
    std::this_thread::sleep_for(INTERVALLE_SURVEILLANCE);
  }
}

}  // namespace

void regler_delai_prise_en_charge(std::chrono::seconds delai) { delai_prise_en_charge.store(delai.count()); }

std::optional<std::string> texte_blocage_imprimante(Troubles troubles) { return premier(ETATS_IMPRIMANTE, troubles); }

std::optional<std::string> texte_blocage_travail(Troubles troubles) { return premier(etats_travail(), troubles); }

std::optional<std::string> etat_bloquant(plateforme::Imprimante& imprimante) {
  const auto etat = imprimante.lire_etat();
  if (!etat) return std::nullopt;
  return texte_blocage_imprimante(etat->troubles);
}

Resultat<void> envoyer_au_spouleur(const std::string& nom, const std::string& nom_document, std::string_view octets) {
  auto imprimante = plateforme::Imprimante::ouvrir(nom);
  if (!imprimante) return echec(fmt::format("Imprimante introuvable ({}).", imprimante.error()));
  // Checked before the job is created, so a printer known to be blocked gets nothing in its queue.
  if (auto blocage = etat_bloquant(*imprimante)) return echec(fmt::format("Impression impossible : {}.", *blocage));
  auto travail = imprimante->commencer_travail(nom_document);
  if (!travail) return echec(fmt::format("Le spouleur refuse le travail ({}).", travail.error()));
  auto ecrits = imprimante->envoyer(*travail, octets);
  if (!ecrits) return echec(fmt::format("Envoi à l'imprimante interrompu ({}).", ecrits.error()));
  // A short count is a failure even though the call itself succeeded; the remaining bytes are not
  // sent in a second write.
  if (*ecrits != octets.size()) return echec(MSG_ENVOI_INCOMPLET);
  return surveiller(*imprimante, *travail);
}

}  // namespace poste
