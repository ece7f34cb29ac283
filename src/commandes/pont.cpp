/*
 * Builds the JavaScript that gives a page its channel to the station, and answers the messages
 * that come back through it. A message enters as text in traiter_texte, which checks the page's
 * address and the nesting, then traiter chooses a path by type: a followed link, a command handed
 * to the dispatcher, or a row of FACILITES guarded by the window's permissions. Commands answer
 * later through a callback posted to the main thread; the other paths answer before traiter
 * returns. The functions keep no state here: Services carries what they need, and pending calls
 * and listeners live in the page.
 */
#include "commandes/pont.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "commandes/message.hpp"
#include "commandes/permissions.hpp"
#include "station/journal.hpp"

namespace poste::pont {

namespace {

// Injected at document start in the top frame of every page. `fenetre` is informative only: the
// station knows the calling window from the web view the message arrives on. Each call carries an
// id and its answer comes back by that id, so a shell needs only a one-way channel each way.
constexpr std::string_view SCRIPT = R"JS((() => {
  if (window.__QUILLMARK__) return;
  const attentes = new Map();
  let dernier = 0;
  const recevoir = (id, texte) => {
    const attente = attentes.get(id);
    if (!attente) return;
    attentes.delete(id);
    attente(texte);
  };
  const poster = (@TRANSPORT@)(recevoir);
  if (!poster) return;
  const envoyer = (message) => new Promise((resoudre, rejeter) => {
    const id = ++dernier;
    attentes.set(id, resoudre);
    try { poster({ ...message, id }); } catch (e) { attentes.delete(id); rejeter(e); }
  });
  const appeler = async (message) => {
    const reponse = JSON.parse(await envoyer(message));
    if ('erreur' in reponse) throw reponse.erreur;
    return reponse.ok;
  };
  const ecouteurs = new Map();
  const api = {
    fenetre: @FENETRE@,
    invoke: (commande, args) => appeler({ type: 'invoke', commande, args: args === undefined ? {} : args }),
    listen: async (evenement, gestionnaire) => {
      await appeler({ type: 'ecouter', evenement });
      if (!ecouteurs.has(evenement)) ecouteurs.set(evenement, new Set());
      const entree = { gestionnaire };
      ecouteurs.get(evenement).add(entree);
      return () => { ecouteurs.get(evenement).delete(entree); };
    },
    emit: async (fenetre, evenement, charge) => {
      await appeler({ type: 'emettre', fenetre, evenement, charge: charge === undefined ? null : charge });
    },
    version: () => appeler({ type: 'version' }),
    journal: async (niveau, message) => { await appeler({ type: 'journal', niveau, message: String(message) }); },
    ouvrir: async (url) => { await appeler({ type: 'ouvrir', url: String(url) }); },
    redemarrer: async () => { await appeler({ type: 'redemarrer' }); },
    permissionNotifications: () => appeler({ type: 'permissionNotifications' }),
    notifier: async (titre, corps) => { await appeler({ type: 'notifier', titre: String(titre), corps: String(corps) }); },
    liensDeLancement: () => appeler({ type: 'liensDeLancement' }),
  };
  Object.defineProperty(api, '__recevoir', {
    value: (evenement, charge) => {
      for (const { gestionnaire } of [...(ecouteurs.get(evenement) || [])]) {
        try { gestionnaire(charge); } catch (e) { console.error(e); }
      }
    },
  });
  Object.defineProperty(window, '__QUILLMARK__', { value: Object.freeze(api) });

  // Links that ask to leave the application open in the system's programs.
  window.addEventListener('click', (e) => {
    if (e.button !== 0 || e.defaultPrevented || e.metaKey || e.altKey) return;
    const lien = e.composedPath().find((n) => n instanceof Element && (n.localName === 'a' || n.localName === 'area') && n.hasAttribute('href'));
    if (!lien || !lien.href) return;
    if (!(lien.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    const adresse = lien.href.toLowerCase();
    if (!@SCHEMAS@.some((schema) => adresse.startsWith(schema) && adresse.length > schema.length)) return;
    e.preventDefault();
    envoyer({ type: 'lien', url: lien.href }).catch(() => {});
  });
})();
)JS";

// Invalid UTF-8 in a value is replaced instead of making dump throw, so a badly encoded value
// still yields an answer. ok(nullptr) gives {"ok":null}, which the page returns as null.
std::string ok(const Json& valeur) {
  return Json{{"ok", valeur}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}
// The page throws as soon as the key "erreur" is present, even with an empty text, so a success
// must never carry that key.
std::string erreur(const std::string& texte) {
  return Json{{"erreur", texte}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A missing key and a value of another type both read as an empty string, so handlers cannot tell
// them apart from a text sent empty.
std::string texte(const Json& message, const char* cle) {
  auto it = message.find(cle);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

constexpr const char* MSG_PAGE_ETRANGERE = "Message refusé : cette page n'est pas une page du poste.";

}  // namespace

bool page_du_poste(std::string_view adresse) {
  const std::string racine = std::string(ORIGINE_PAGES) + "/";
  return adresse.starts_with(racine);
}

// One of the station's own pages asked for in a new window fails the first test, then the second
// too, since its scheme is not external, and ends up refused. An external address needs a followed
// link: a page that navigates there by itself is refused.
Navigation decider_navigation(std::string_view adresse, bool nouvelle_fenetre, bool lien_suivi) {
  if (!nouvelle_fenetre && page_du_poste(adresse)) return Navigation::Permise;
  if (lien_suivi && adresse_externe(adresse)) return Navigation::Externe;
  return Navigation::Refusee;
}

// The address is checked before the text is parsed, so a foreign page's message is never read.
void traiter_texte(Services& s, std::string_view libelle, std::string_view adresse_page, std::string_view texte,
                   std::function<void(std::string)> repondre) {
  if (!page_du_poste(adresse_page)) {
    journal::alerte("message d'une page étrangère refusé dans la fenêtre {}", libelle);
    repondre(erreur(MSG_PAGE_ETRANGERE));
    return;
  }
  auto message = lire_message(texte);
  if (!message && message.error() == MSG_MESSAGE_TROP_IMBRIQUE) {
    repondre(erreur(message.error()));
    return;
  }
  // Text that is not valid JSON goes on as a null value; traiter then finds an empty type and
  // answers that the bridge message is unknown. Only excessive nesting gets its own sentence
  // above.
  traiter(s, libelle, message ? *message : Json(), std::move(repondre));
}

// Fills the three markers of SCRIPT, each by its first occurrence. The transport goes in first and
// sits ahead of the other two, so its text must not contain @FENETRE@ or @SCHEMAS@.
std::string script_injecte(std::string_view libelle, std::string_view transport) {
  std::string s(SCRIPT);
  const auto marque = std::string_view("@TRANSPORT@");
  // The script calls this text as a function at once. The fallback returns null, which makes the
  // script stop before it defines anything on window.
  s.replace(s.find(marque), marque.size(), transport.empty() ? std::string_view("() => null") : transport);
  const auto remplacer = [&s](std::string_view marque, const Json& valeur) {
    // Dumping as JSON supplies the quotes and escapes, so a label caisse lands in the script as
    // the literal "caisse" and the schemes as an array literal.
    s.replace(s.find(marque), marque.size(), valeur.dump());
  };
  Json schemas = Json::array();
  for (std::string_view schema : SCHEMAS_EXTERNES) schemas.push_back(std::string(schema));
  remplacer("@FENETRE@", std::string(libelle));
  remplacer("@SCHEMAS@", schemas);
  return s;
}

// Only an integer id counts: 7 is returned as is, while "7", 7.5 or a missing id give null, as
// does text that cannot be read.
Json appel_numerote(std::string_view texte) {
  auto message = lire_message(texte);
  if (!message || !message->is_object()) return nullptr;
  auto it = message->find("id");
  return it != message->end() && it->is_number_integer() ? *it : Json(nullptr);
}

// The answer is already JSON text and is embedded as a string, so it is encoded twice:
// {"id":7,"reponse":"{\"ok\":null}"}. The page parses the inner text itself in appeler.
std::string reponse_numerotee(const Json& id, std::string_view reponse) {
  return Json{{"id", id}, {"reponse", std::string(reponse)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Both values are written as JSON, which JavaScript reads as literals, so quotes in an event name
// cannot break the call. The leading test makes the script do nothing in a page without the
// bridge.
std::string script_evenement(std::string_view evenement, const Json& charge) {
  const auto ev = Json(std::string(evenement)).dump(-1, ' ', false, Json::error_handler_t::replace);
  const auto ch = charge.dump(-1, ' ', false, Json::error_handler_t::replace);
  return "window.__QUILLMARK__ && window.__QUILLMARK__.__recevoir(" + ev + ", " + ch + ");";
}

// Only the address is lowered, and only its ASCII letters, so entries of SCHEMAS_EXTERNES must be
// written in lower case. "TEL:1" passes with 5 characters against 4; "tel:" alone fails the strict
// length test.
bool adresse_externe(std::string_view url) {
  const auto minuscule = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::any_of(SCHEMAS_EXTERNES, [&](std::string_view schema) {
    return url.size() > schema.size() &&
           std::ranges::equal(url.substr(0, schema.size()), schema, {}, minuscule);
  });
}

namespace {

using Repondre = std::function<void(std::string)>;

// Nothing is registered on this side. The message exists so that the permission is checked: the
// page adds its handler only after this answer, and a refusal throws before that.
void ecouter(Services&, const Json&, Repondre& repondre) { repondre(ok(nullptr)); }

void emettre(Services& s, const Json& message, Repondre& repondre) {
  // The message is const, and reading an absent key with [] on a const object is undefined, hence
  // the test first.
  const auto charge = message.contains("charge") ? message["charge"] : Json(nullptr);
  auto r = s.coquille->emettre(texte(message, "fenetre"), texte(message, "evenement"), charge);
  repondre(r ? ok(nullptr) : erreur(r.error()));
}

void version(Services&, const Json&, Repondre& repondre) { repondre(ok(POSTE_VERSION)); }

void journaliser(Services&, const Json& message, Repondre& repondre) {
  journal::ecrire_interface(texte(message, "niveau"), "", texte(message, "message"));
  repondre(ok(nullptr));
}

// Unlike the "lien" message, a refused address is reported to the page. Success means the address
// was handed over, not that a program opened it.
void ouvrir(Services& s, const Json& message, Repondre& repondre) {
  const auto url = texte(message, "url");
  if (!adresse_externe(url)) {
    repondre(erreur("Adresse refusée : seuls les liens web, e-mail et téléphone s'ouvrent hors du poste."));
    return;
  }
  s.ouvrir_externe(url);
  repondre(ok(nullptr));
}

void redemarrer(Services& s, const Json&, Repondre& repondre) {
  // The answer goes out before the restart, because the process may not live long enough to send
  // it afterwards.
  repondre(ok(nullptr));
  s.redemarrer();
}

void permission_notifications(Services&, const Json&, Repondre& repondre) { repondre(ok("granted")); }

void notifier(Services& s, const Json& message, Repondre& repondre) {
  auto r = s.notifier(texte(message, "titre"), texte(message, "corps"));
  repondre(r ? ok(nullptr) : erreur(r.error()));
}

void liens_de_lancement(Services& s, const Json&, Repondre& repondre) { repondre(ok(s.liens_de_lancement())); }

// The shell's facilities: the message type, the permission a window needs for it, its handler.
struct Facilite {
  std::string_view type;
  Faculte faculte;
  void (*traiter)(Services& services, const Json& message, Repondre& repondre);
};
// A new facility needs a handler, a row here and a method in SCRIPT that posts the same type. Rows
// named "lien" or "invoke" would never be reached, since traiter handles those two earlier.
constexpr Facilite FACILITES[] = {
    {"ecouter", Faculte::Evenements, ecouter},
    {"emettre", Faculte::Evenements, emettre},
    {"version", Faculte::VersionApplication, version},
    {"journal", Faculte::Journal, journaliser},
    {"ouvrir", Faculte::Ouvreur, ouvrir},
    {"redemarrer", Faculte::Redemarrage, redemarrer},
    {"permissionNotifications", Faculte::Notifications, permission_notifications},
    {"notifier", Faculte::Notifications, notifier},
    {"liensDeLancement", Faculte::LienDeLancement, liens_de_lancement},
};

}  // namespace

void traiter(Services& s, std::string_view libelle, const Json& message, Repondre repondre) {
  const std::string type = message.is_object() ? texte(message, "type") : std::string();

  // No permission is consulted here, only the scheme. An address that is not external is dropped,
  // yet the answer is still ok.
  if (type == "lien") {  // the shell's own link handler, in every window
    const auto url = texte(message, "url");
    if (adresse_externe(url)) s.ouvrir_externe(url);
    repondre(ok(nullptr));
    return;
  }
  if (type == "invoke") {
    // Absent arguments become an empty object, but an explicit null is passed on as null.
    auto args = message.contains("args") ? message["args"] : Json::object();
    // The callback may run on a worker thread after traiter has returned. It holds the services by
    // reference, so they must outlive each pending call.
    s.repartiteur->appeler(libelle, texte(message, "commande"), std::move(args),
                           [&s, repondre = std::move(repondre)](Reponse r) mutable {
                             std::string t = r ? ok(*r) : erreur(r.error());
                             // The text is built on the body's thread; only the finished string
                             // crosses to the main thread, where the shell expects its answer.
                             s.sur_principal([repondre = std::move(repondre), t = std::move(t)] { repondre(t); });
                           });
    // The callback has been moved into the lambda by now, so nothing below may use it.
    return;
  }
  const auto* facilite = std::ranges::find(FACILITES, type, &Facilite::type);
  if (facilite == std::end(FACILITES)) {
    repondre(erreur(fmt::format("unknown bridge message `{}`", type)));
    return;
  }
  if (!faculte_permise(libelle, facilite->faculte)) {
    repondre(erreur(fmt::format("{} not allowed on window `{}`", type, libelle)));
    return;
  }
  facilite->traiter(s, message, repondre);
}

}  // namespace poste::pont
