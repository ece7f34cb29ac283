/*
 * Turns the sales still waiting or refused and the station settings into a JSON text, and merges
 * such a text back into a local base. Export reads both tables into sorted JSON, dumps one
 * document and hands it to the shared backup writer. Import first checks the text without a
 * database, then opens a transaction, passes each entry through the queue's own checks, handles
 * the print settings last and commits. An error returned before that commit abandons the whole
 * merge. The command functions at the end run the database work through avec_base and turn results
 * into answers for the interface.
 */
#include "exports/sauvegarde.hpp"

#include <fmt/format.h>

#include "base/base.hpp"
#include "base/json_stocke.hpp"
#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "commandes/message.hpp"
#include "exports/ecriture.hpp"
#include "hors_ligne/file_ventes.hpp"
#include "hors_ligne/instantanes.hpp"
#include "impression/reglages.hpp"
#include "plateforme/dossiers_utilisateur.hpp"
#include "station/journal.hpp"
#include "texte/horodatage.hpp"
#include "texte/chemins.hpp"

namespace poste {

namespace {

// Members in ascending byte order, as the file wants them: the sorted JSON type.
using JsonTrie = nlohmann::json;

constexpr const char* MSG_TROP_VOLUMINEUX = "Fichier trop volumineux pour une sauvegarde de poste.";
constexpr const char* MSG_ILLISIBLE = "Ce fichier n'est pas une sauvegarde de poste lisible.";
constexpr const char* MSG_PAS_UNE_SAUVEGARDE_POSTE =
    "Ce fichier n'est pas une sauvegarde de poste Quillmark. Une sauvegarde de l'espace se restaure dans "
    "« Sauvegarder ou restaurer l'espace ».";
constexpr const char* MSG_VERSION = "Version de sauvegarde de poste inconnue : mettez ce poste à jour.";
constexpr const char* MSG_SANS_VENTES = "Sauvegarde de poste incomplète : ventes absentes.";
constexpr const char* MSG_REGLAGES_ILLISIBLES = "Réglages d'impression du fichier illisibles : import annulé.";
// Names the print settings both as a member of the file's "reglages" and as the key in
// reglages_poste, so export and import meet on the same word.
constexpr const char* CLE_IMPRESSION = "impression";

// n is the entry's position in the file, counted from 1.
std::string message_vente(std::size_t n) { return fmt::format("Vente n°{} du fichier illisible : import annulé.", n); }

// The cashier's sentence, SQLite's text after it (a full disk called full).
std::unexpected<std::string> texte_base(const sqlite::ErreurSqlite& e) { return echec(message_sqlite(e)); }

// The shared reader yields the order-keeping type; converting it to JsonTrie re-sorts the members
// at every depth, not just at the top.
Resultat<JsonTrie> lire_json(const std::string& texte) {
  auto valeur = lire_texte_json(texte);
  if (!valeur) return std::unexpected(valeur.error());
  return JsonTrie(*valeur);  // depth is bounded by the reader, so the recursive conversion is safe
}

// A stored sale that can't be parsed fails the whole export, so a backup is never written with a
// sale silently left out.
Resultat<JsonTrie> ventes_exportees(sqlite::Connexion& c) {
  // The reference breaks ties between sales with the same cree_le, which keeps the order stable
  // from one export to the next.
  auto r = c.preparer(
      "SELECT user_id, espace, statut, vente_json FROM ventes WHERE statut IN ('en_attente', 'refusee') "
      "ORDER BY cree_le, reference");
  if (!r) return texte_base(r.error());
  JsonTrie ventes = JsonTrie::array();
  for (;;) {
    auto ligne = r->pas();
    if (!ligne) return texte_base(ligne.error());
    if (!*ligne) break;
    auto vente = lire_json(r->texte(3));
    if (!vente) return std::unexpected(vente.error());
    ventes.push_back({{"espace", r->texte(1)}, {"statut", r->texte(2)}, {"userId", r->texte(0)}, {"vente", *vente}});
  }
  return ventes;
}

// Each value is parsed before it is stored under its key, so the file holds nested JSON rather
// than a string containing JSON.
Resultat<JsonTrie> reglages_exportes(sqlite::Connexion& c) {
  auto r = c.preparer("select cle, valeur_json from reglages_poste order by cle");
  if (!r) return texte_base(r.error());
  JsonTrie reglages = JsonTrie::object();
  for (;;) {
    auto ligne = r->pas();
    if (!ligne) return texte_base(ligne.error());
    if (!*ligne) break;
    auto valeur = lire_json(r->texte(1));
    if (!valeur) return std::unexpected(valeur.error());
    reglages[r->texte(0)] = std::move(*valeur);
  }
  return reglages;
}

// Steps 1 to 5 of the import: the checks that need no database.
Resultat<Json> document_recevable(std::string_view contenu) {
  // The size test comes first because it costs nothing, while the following steps walk the text. A
  // text of exactly 67108864 bytes (64 MiB) still passes.
  if (contenu.size() > TAILLE_MAX_SAUVEGARDE_POSTE) return echec(MSG_TROP_VOLUMINEUX);
  // Deeper than a stored sale may be (the document, `ventes` and the entry add three levels): a
  // file of "[[[[…" is refused before the reader builds millions of levels.
  if (imbrication_excessive(contenu, PROFONDEUR_MAX_JSON + 3)) return echec(MSG_ILLISIBLE);
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test turns into a sentence.
  Json doc = Json::parse(contenu, nullptr, false);
  if (doc.is_discarded()) return echec(MSG_ILLISIBLE);
  const auto format = doc.is_object() ? doc.find("format") : doc.end();
  // The order of these tests matters: the iterator is dereferenced only once the member is known
  // to exist. Valid JSON that is not an object, such as [], also gets this sentence rather than
  // the unreadable one.
  if (!doc.is_object() || format == doc.end() || !format->is_string() || *format != FORMAT_SAUVEGARDE_POSTE) {
    return echec(MSG_PAS_UNE_SAUVEGARDE_POSTE);
  }
  const auto version = doc.find("version");
  // Only the integer 1 passes; "1" and 1.0 are refused like version 2.
  if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) {
    return echec(MSG_VERSION);
  }
  const auto ventes = doc.find("ventes");
  if (ventes == doc.end() || !ventes->is_array()) return echec(MSG_SANS_VENTES);
  return doc;
}

// Looks at the reference alone, whatever the person, workspace or state, so a sale already
// synchronised or withdrawn here counts as known and is not queued again. An exists query yields
// one row in either case, hence only the error is tested.
Resultat<bool> reference_connue(sqlite::Connexion& c, const std::string& reference) {
  auto r = c.preparer("select exists(select 1 from ventes where reference = ?1)");
  if (!r) return texte_base(r.error());
  r->lier(1, std::string_view(reference));
  auto ligne = r->pas();
  if (!ligne) return texte_base(ligne.error());
  return r->entier(0) != 0;
}

// Queues one entry as file_ajouter does; true when added, false when its reference was known.
Resultat<bool> importer_vente(sqlite::Connexion& c, const Json& entree, std::size_t n) {
  // For an entry that is not an object the three iterators fall back to end(), and the test below
  // refuses it before dereferencing any of them.
  const auto user_id = entree.is_object() ? entree.find("userId") : entree.end();
  const auto espace = entree.is_object() ? entree.find("espace") : entree.end();
  const auto vente_fichier = entree.is_object() ? entree.find("vente") : entree.end();
  if (!entree.is_object() || user_id == entree.end() || !user_id->is_string() || espace == entree.end() ||
      !espace->is_string() || vente_fichier == entree.end() || !vente_fichier->is_object()) {
    return echec(message_vente(n));
  }
  const auto reference = vente_fichier->find("reference");
  if (reference == vente_fichier->end() || !reference->is_string()) return echec(message_vente(n));

  // The change is made on a copy and before verifier_vente, because the text stored in the base is
  // the one that check produces and must already say en_attente.
  Json vente = *vente_fichier;
  vente["statut"] = "en_attente";  // a sale refused on the old station is offered again
  // Known references are skipped before the full checks, so such an entry can't cancel the import
  // by failing them. The query also sees rows inserted earlier in this transaction: a file listing
  // new sales A, B, A gives two added and one already known.
  auto connue = reference_connue(c, reference->get<std::string>());
  if (!connue) return std::unexpected(connue.error());
  if (*connue) return false;

  // The queue's own checks, in file_ajouter's order.
  const auto refus = [n](const std::string& m) { return echec(fmt::format("{} ({})", message_vente(n), m)); };
  if (auto r = verifier_portee(Portee{user_id->get<std::string>(), espace->get<std::string>()}); !r) {
    return refus(r.error());
  }
  auto acceptee = verifier_vente(vente);
  if (!acceptee) return refus(acceptee.error());
  if (acceptee->statut != "en_attente") return refus(MSG_ENTREE_EN_ATTENTE);
  // cree_le stays the sale's own, which keeps its place in the replay order; the other two stamps
  // take the time of the import.
  auto insertion = c.preparer(
      "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, vente_json, enregistree_le, maj_le) "
      "VALUES (?1, ?2, ?3, ?4, 'en_attente', ?5, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
      "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) ON CONFLICT (reference) DO NOTHING");
  if (!insertion) return texte_base(insertion.error());
  insertion->lier(1, std::string_view(acceptee->reference))
      .lier(2, std::string_view(user_id->get_ref<const std::string&>()))
      .lier(3, std::string_view(espace->get_ref<const std::string&>()))
      .lier(4, std::string_view(acceptee->cree_le))
      .lier(5, std::string_view(acceptee->texte));
  if (auto r = insertion->executer(); !r) return texte_base(r.error());
  return true;
}

// The settings rule: the file's print settings only when the station has none of its own.
Resultat<void> importer_reglages(sqlite::Connexion& c, const Json& doc, BilanImport& bilan) {
  // A file without print settings is not an error: both flags stay false. Other settings in the
  // file are not imported.
  const auto reglages = doc.find("reglages");
  if (reglages == doc.end() || !reglages->is_object()) return {};
  const auto impression = reglages->find(CLE_IMPRESSION);
  if (impression == reglages->end()) return {};
  // The file's settings are read and validated before looking at the station's, so bad ones cancel
  // the import even where they would have been ignored.
  auto lus = lire_reglages_json(*impression);
  if (!lus) return echec(MSG_REGLAGES_ILLISIBLES);
  if (auto r = valider_reglages(*lus); !r) return r;

  auto existant = reglage_poste_lire(c, CLE_IMPRESSION);
  if (!existant) return std::unexpected(existant.error());
  if (*existant) {
    bilan.reglages_ignores = true;
    return {};
  }
  // What is stored is rebuilt from the parsed settings, not copied from the file's text.
  auto texte = texte_compact(reglages_en_json(*lus));
  if (!texte) return echec(message_erreur_interne(texte.error()));
  if (auto r = reglage_poste_enregistrer(c, CLE_IMPRESSION, *texte); !r) return r;
  bilan.reglages_repris = true;
  return {};
}

}  // namespace

// The two settings flags are never both true; both false means the file carried no print settings.
Json BilanImport::en_json() const {
  Json j = Json::object();
  j["ventesAjoutees"] = ventes_ajoutees;
  j["ventesDejaConnues"] = ventes_deja_connues;
  j["reglagesRepris"] = reglages_repris;
  j["reglagesIgnores"] = reglages_ignores;
  return j;
}

Resultat<std::string> document_sauvegarde_poste(sqlite::Connexion& connexion, std::string_view exporte_le,
                                                std::string_view version_poste) {
  auto ventes = ventes_exportees(connexion);
  if (!ventes) return std::unexpected(ventes.error());
  auto reglages = reglages_exportes(connexion);
  if (!reglages) return std::unexpected(reglages.error());
  JsonTrie doc = JsonTrie::object();
  doc["exporteLe"] = exporte_le;
  doc["format"] = FORMAT_SAUVEGARDE_POSTE;
  doc["poste"] = version_poste;
  doc["reglages"] = std::move(*reglages);
  doc["ventes"] = std::move(*ventes);
  doc["version"] = 1;
  return doc.dump(2, ' ', false, JsonTrie::error_handler_t::replace);
}

Resultat<BilanImport> importer_sauvegarde_poste(sqlite::Connexion& connexion, std::string_view contenu) {
  auto doc = document_recevable(contenu);
  if (!doc) return std::unexpected(doc.error());
  // Opened only after the document is accepted, so a refused file never starts a transaction.
  auto transaction = sqlite::Transaction::commencer(connexion);
  if (!transaction) return texte_base(transaction.error());

  BilanImport bilan;
  std::size_t n = 0;
  for (const auto& entree : (*doc)["ventes"]) {
    // n advances for skipped entries too, so the number in an error message is the entry's place
    // in the file.
    auto ajoutee = importer_vente(connexion, entree, ++n);
    if (!ajoutee) return std::unexpected(ajoutee.error());
    ++(*ajoutee ? bilan.ventes_ajoutees : bilan.ventes_deja_connues);
  }
  // Still inside the transaction: unreadable print settings also undo the sales added above.
  if (auto r = importer_reglages(connexion, *doc, bilan); !r) return std::unexpected(r.error());
  if (auto r = transaction->valider(); !r) return texte_base(r.error());
  return bilan;
}

Reponse poste_sauvegarde_exporter(Contexte& contexte, const Arguments&) {
  // One stamp serves both the document's exporteLe and the file name, so the two always agree.
  const std::string stamp = horodatage_compact(secondes_maintenant());
  auto texte = avec_base(contexte.base, [&](sqlite::Connexion& c) { return document_sauvegarde_poste(c, stamp, POSTE_VERSION); });
  if (!texte) return std::unexpected(texte.error());
  // The file is written after avec_base has returned, so the disk work happens outside the
  // database call.
  auto dossier = plateforme::dossier_sauvegarde();
  if (!dossier) return std::unexpected(dossier.error());
  auto chemin = ecrire_sauvegarde(*dossier, fmt::format("quillmark-poste-{}.json", stamp), EXTENSION_SAUVEGARDE, *texte);
  if (!chemin) return std::unexpected(chemin.error());
  journal::info("sauvegarde du poste exportée ({} octets)", texte->size());
  return texte_chemin(*chemin);
}

Reponse poste_sauvegarde_importer(Contexte& contexte, const Arguments& arguments) {
  const std::string& contenu = arguments.chaine("contenu");
  auto bilan = avec_base(contexte.base, [&](sqlite::Connexion& c) { return importer_sauvegarde_poste(c, contenu); });
  if (!bilan) return std::unexpected(bilan.error());
  // Only the counts go to the log, not the sales themselves.
  journal::info("sauvegarde de poste reprise : {} vente(s) ajoutée(s), {} déjà connue(s)", bilan->ventes_ajoutees,
                bilan->ventes_deja_connues);
  return bilan->en_json();
}

// Doesn't use the base, so it works even when the database can't be opened. The name comes from
// the interface and is checked by ecrire_sauvegarde; the answer is the path really written, which
// may be numbered, for instance x-2.json when x.json exists.
Reponse fichier_sauvegarde_ecrire(Contexte&, const Arguments& arguments) {
  const std::string& contenu = arguments.chaine("contenu");
  auto dossier = plateforme::dossier_sauvegarde();
  if (!dossier) return std::unexpected(dossier.error());
  auto chemin = ecrire_sauvegarde(*dossier, arguments.chaine("nom"), EXTENSION_SAUVEGARDE, contenu);
  if (!chemin) return std::unexpected(chemin.error());
  journal::info("sauvegarde de l'espace écrite ({} octets)", contenu.size());
  return texte_chemin(*chemin);
}

}  // namespace poste
