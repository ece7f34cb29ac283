/*
 * Keeps the cashiers known to this station in the `caissiers` table and checks their PINs against
 * salted PBKDF2 digests. The command handlers at the end unpack arguments, call the functions
 * above them and turn the outcome into JSON; those functions do their SQL inside `avec_base`. A
 * sign-in must create the row before a PIN can be set, and a PIN must be set before a check can
 * succeed. The counter `essais_rates` links these steps: a wrong PIN raises it, while a correct
 * PIN, a new PIN or a new sign-in puts it back to zero.
 */
#include "acces/caissiers.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "plateforme/alea.hpp"
#include "station/journal.hpp"
#include "texte/mots.hpp"
#include "texte/unicode.hpp"
#include "texte/uuid.hpp"

namespace poste {

namespace {

using Octets = std::vector<unsigned char>;

// Shared by setting and checking a PIN, so both use the same parameters. The row does not record
// the iteration count: changing ITERATIONS_PIN would stop the digests already stored from
// matching.
Resultat<Octets> deriver(std::string_view pin, const Octets& sel) {
  Octets empreinte(TAILLE_EMPREINTE_PIN);
  if (!plateforme::deriver_pbkdf2_sha256(pin, sel, ITERATIONS_PIN, empreinte)) return echec(MSG_DERIVATION_IMPOSSIBLE);
  return empreinte;
}

// Runs over all 32 bytes whatever they hold, so the time taken says nothing about where the
// digests differ. A stored digest of another length never matches.
bool empreintes_egales(const Octets& stockee, const Octets& calculee) {
  // This test also keeps the loop's indexing inside both vectors.
  if (stockee.size() != TAILLE_EMPREINTE_PIN || calculee.size() != TAILLE_EMPREINTE_PIN) return false;
  // `volatile` keeps the compiler from ending the loop early. Equal bytes XOR to 0, and a bit set
  // by one differing byte stays set through the later ORs.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < TAILLE_EMPREINTE_PIN; ++i) difference = difference | (stockee[i] ^ calculee[i]);
  return difference == 0;
}

Resultat<void> verifier_identifiant(std::string_view user_id) {
  if (!est_uuid_minuscule(user_id)) return echec(MSG_CAISSIER_INVALIDE);
  return {};
}

// Prepares, binds `user_id` as ?1 and the blobs or integer given, and runs one write.
template <class Lier>
Resultat<std::int64_t> ecrire(sqlite::Connexion& c, std::string_view sql, Lier&& lier) {
  auto q = c.preparer(sql);
  if (!q) return echec(message_sqlite(q.error()));
  lier(*q);
  if (auto r = q->executer(); !r) return echec(message_sqlite(r.error()));
  // The row count lets `definir_pin` tell an unknown cashier from a successful update.
  return c.changements();
}

// An SQL expression pasted into the statement text, not a bound value. Its fixed-width UTC form
// makes text order match time order, which the sort in `lister_caissiers` relies on.
constexpr const char* MAINTENANT = "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

VerdictPin verdict(VerdictPin::Sorte sorte, std::uint32_t restants = 0) { return {sorte, restants}; }

struct LigneCaissier {
  std::optional<Octets> sel;
  std::optional<Octets> empreinte;
  std::int64_t essais_rates = 0;
};

// Three outcomes: an error, a success holding an empty optional when no row exists, or the row.
// One step is enough because `user_id` is unique, as the upsert's conflict clause requires.
Resultat<std::optional<LigneCaissier>> lire_ligne(sqlite::Connexion& c, std::string_view user_id) {
  auto q = c.preparer("select pin_sel, pin_empreinte, essais_rates from caissiers where user_id = ?1");
  if (!q) return echec(message_sqlite(q.error()));
  q->lier(1, user_id);
  auto ligne = q->pas();
  if (!ligne) return echec(message_sqlite(ligne.error()));
  if (!*ligne) return std::optional<LigneCaissier>{};
  return std::optional<LigneCaissier>(LigneCaissier{q->blob_ou_nul(0), q->blob_ou_nul(1), q->entier(2)});
}

// Reading the counter, deriving and writing it back happen in one `avec_base` call, so two checks
// under the Base lock cannot both count from the same old value.
Resultat<VerdictPin> juger(sqlite::Connexion& c, std::string_view user_id, std::string_view pin) {
  auto ligne = lire_ligne(c, user_id);
  if (!ligne) return std::unexpected(ligne.error());
  if (!*ligne) return verdict(VerdictPin::Sorte::Inconnu);
  const LigneCaissier& l = **ligne;
  if (!l.sel || !l.empreinte) return verdict(VerdictPin::Sorte::SansPin);
  // Tested before any derivation: once blocked, even the right PIN is refused and the counter
  // stays put.
  if (l.essais_rates >= ESSAIS_AVANT_BLOCAGE) return verdict(VerdictPin::Sorte::Bloque);

  // A malformed PIN skips the derivation but still counts as a failed try.
  bool juste = false;
  if (pin_bien_forme(pin)) {
    auto calculee = deriver(pin, *l.sel);
    if (!calculee) return std::unexpected(calculee.error());
    juste = empreintes_egales(*l.empreinte, *calculee);
  }
  if (juste) {
    // Refreshing `vu_le` also moves the cashier to the top of the list.
    auto r = ecrire(c, fmt::format("update caissiers set essais_rates = 0, vu_le = {} where user_id = ?1", MAINTENANT),
                    [&](sqlite::Requete& q) { q.lier(1, user_id); });
    if (!r) return std::unexpected(r.error());
    return verdict(VerdictPin::Sorte::Correct);
  }
  // Were the limit 5 with 3 failures stored, n would be 4 and one try would remain; the next
  // failure gives 5 and Bloque. The new count is written before the verdict is returned, and a
  // failed write yields an error instead.
  const std::int64_t n = l.essais_rates + 1;
  auto r = ecrire(c, "update caissiers set essais_rates = ?2 where user_id = ?1",
                  [&](sqlite::Requete& q) { q.lier(1, user_id).lier(2, n); });
  if (!r) return std::unexpected(r.error());
  if (n < ESSAIS_AVANT_BLOCAGE) {
    return verdict(VerdictPin::Sorte::Incorrect, static_cast<std::uint32_t>(ESSAIS_AVANT_BLOCAGE - n));
  }
  return verdict(VerdictPin::Sorte::Bloque);
}

}  // namespace

// Works on text, so leading zeros count: "0042" passes, "123" and "1234567" do not. Digits outside
// ASCII are refused.
bool pin_bien_forme(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 6) return false;
  for (char c : pin) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Control characters go first so they use up none of the length limit; blanks are trimmed last so
// the cut cannot leave one at the end.
std::string nettoyer_nom(std::string_view nom) {
  const std::string sans = unicode::sans_controles(nom);
  return std::string(unicode::rogner_blancs(unicode::premiers_scalaires(sans, LONGUEUR_MAX_NOM)));
}

Json CaissierConnu::en_json() const {
  return Json{{"userId", user_id}, {"nom", nom}, {"aUnPin", a_un_pin}, {"bloque", bloque}};
}

Json VerdictPin::en_json() const {
  switch (sorte) {
    case Sorte::Correct: return Json{{"verdict", "correct"}};
    case Sorte::Incorrect: return Json{{"verdict", "incorrect"}, {"essaisRestants", essais_restants}};
    case Sorte::Bloque: return Json{{"verdict", "bloque"}};
    case Sorte::SansPin: return Json{{"verdict", "sansPin"}};
    case Sorte::Inconnu: break;
  }
  return Json{{"verdict", "inconnu"}};
}

std::string VerdictPin::en_texte() const {
  switch (sorte) {
    case Sorte::Correct: return "Correct";
    // Doubled braces are literal in fmt: with 2 tries left this gives "Incorrect {
    // essais_restants: 2 }".
    case Sorte::Incorrect: return fmt::format("Incorrect {{ essais_restants: {} }}", essais_restants);
    case Sorte::Bloque: return "Bloque";
    case Sorte::SansPin: return "SansPin";
    case Sorte::Inconnu: break;
  }
  return "Inconnu";
}

Resultat<std::vector<CaissierConnu>> lister_caissiers(Base& base) {
  return avec_base(base, [](sqlite::Connexion& c) -> Resultat<std::vector<CaissierConnu>> {
    // Asks whether a digest exists without loading it. `bloque` uses the same threshold as
    // `juger`.
    auto q = c.preparer(
        "select user_id, nom, pin_empreinte is not null, essais_rates from caissiers order by vu_le desc");
    if (!q) return echec(message_sqlite(q.error()));
    std::vector<CaissierConnu> liste;
    for (;;) {
      auto ligne = q->pas();
      // A failure partway drops the rows already read instead of returning a partial list.
      if (!ligne) return echec(message_sqlite(ligne.error()));
      if (!*ligne) break;
      liste.push_back({q->texte(0), q->texte(1), q->entier(2) != 0, q->entier(3) >= ESSAIS_AVANT_BLOCAGE});
    }
    return liste;
  });
}

Resultat<void> enregistrer_connexion(Base& base, std::string_view user_id, std::string_view nom) {
  if (auto r = verifier_identifiant(user_id); !r) return r;
  const std::string propre = nettoyer_nom(nom);
  return avec_base(base, [&](sqlite::Connexion& c) -> Resultat<void> {
    // On a known cashier this leaves the salt and digest alone, so the PIN survives a new sign-in,
    // which also lifts a block.
    auto r = ecrire(c,
                    fmt::format("insert into caissiers (user_id, nom, essais_rates, vu_le) values (?1, ?2, 0, {}) "
                                "on conflict (user_id) do update set nom = excluded.nom, essais_rates = 0, "
                                "vu_le = excluded.vu_le",
                                MAINTENANT),
                    [&](sqlite::Requete& q) { q.lier(1, user_id).lier(2, std::string_view(propre)); });
    if (!r) return std::unexpected(r.error());
    return {};
  });
}

Resultat<void> definir_pin(Base& base, std::string_view user_id, std::string_view pin) {
  if (auto r = verifier_identifiant(user_id); !r) return r;
  if (!pin_bien_forme(pin)) return echec(MSG_PIN_MAL_FORME);
  return avec_base(base, [&](sqlite::Connexion& c) -> Resultat<void> {
    // A fresh salt for each setting, so the same PIN gives a different digest each time.
    Octets sel(TAILLE_SEL_PIN);
    if (!plateforme::tirer_alea(sel)) return echec(std::string(mot(Mot::AleaIndisponible)));
    auto empreinte = deriver(pin, sel);
    if (!empreinte) return std::unexpected(empreinte.error());
    // Salt and digest change in one statement; a new salt beside an old digest would refuse the
    // right PIN.
    auto changees = ecrire(c, "update caissiers set pin_sel = ?2, pin_empreinte = ?3, essais_rates = 0 where user_id = ?1",
                           [&](sqlite::Requete& q) { q.lier(1, user_id).lier_blob(2, sel).lier_blob(3, *empreinte); });
    if (!changees) return std::unexpected(changees.error());
    if (*changees == 0) return echec(MSG_CAISSIER_INCONNU);
    return {};
  });
}

Resultat<VerdictPin> verifier_pin(Base& base, std::string_view user_id, std::string_view pin) {
  if (auto r = verifier_identifiant(user_id); !r) return std::unexpected(r.error());
  auto v = avec_base(base, [&](sqlite::Connexion& c) { return juger(c, user_id, pin); });
  // Logs the verdict without the PIN, once the database work is over.
  if (v) journal::info("PIN de {} : {}", user_id, v->en_texte());
  return v;
}

// The PIN goes with the row, so a later sign-in starts without one. Forgetting an absent cashier
// succeeds.
Resultat<void> oublier_caissier(Base& base, std::string_view user_id) {
  if (auto r = verifier_identifiant(user_id); !r) return r;
  return avec_base(base, [&](sqlite::Connexion& c) -> Resultat<void> {
    auto r = ecrire(c, "delete from caissiers where user_id = ?1", [&](sqlite::Requete& q) { q.lier(1, user_id); });
    if (!r) return std::unexpected(r.error());
    return {};
  });
}

Reponse caissiers_lister(Contexte& contexte, const Arguments&) {
  auto liste = lister_caissiers(contexte.base);
  if (!liste) return std::unexpected(liste.error());
  // Starts as an array so that an empty list is sent as [] and not null.
  Json tableau = Json::array();
  for (const auto& c : *liste) tableau.push_back(c.en_json());
  return tableau;
}

Reponse caissier_connecte(Contexte& contexte, const Arguments& a) {
  if (auto r = enregistrer_connexion(contexte.base, a.chaine("userId"), a.chaine("nom")); !r) {
    return std::unexpected(r.error());
  }
  return nullptr;
}

Reponse caissier_definir_pin(Contexte& contexte, const Arguments& a) {
  if (auto r = definir_pin(contexte.base, a.chaine("userId"), a.chaine("pin")); !r) return std::unexpected(r.error());
  return nullptr;
}

// A wrong or blocked PIN is a successful reply carrying a verdict; errors are kept for an invalid
// identifier or a failed derivation or database call.
Reponse caissier_verifier_pin(Contexte& contexte, const Arguments& a) {
  auto v = verifier_pin(contexte.base, a.chaine("userId"), a.chaine("pin"));
  if (!v) return std::unexpected(v.error());
  return v->en_json();
}

Reponse caissier_oublier(Contexte& contexte, const Arguments& a) {
  if (auto r = oublier_caissier(contexte.base, a.chaine("userId")); !r) return std::unexpected(r.error());
  return nullptr;
}

}  // namespace poste
