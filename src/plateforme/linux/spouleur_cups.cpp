// The printing system on Linux: CUPS through libcups. The only code that knows CUPS. Each open
// printer owns its own connection to the scheduler (CUPS_SERVER or the client configuration), so
// two jobs may be submitted and watched at once from two threads.
#include "plateforme/spouleur.hpp"

#include <cups/cups.h>

#include <fmt/format.h>

namespace poste::plateforme {

namespace {

struct FermeHttp {
  void operator()(http_t* h) const noexcept { httpClose(h); }
};
// Used for replies only: cupsDoRequest frees the request it is given, so wrapping a request as
// well would free it twice.
struct LibereIpp {
  void operator()(ipp_t* r) const noexcept { ippDelete(r); }
};
// cupsGetNamedDest returns a single allocated destination, which cupsFreeDests releases as an
// array of one.
struct LibereDestination {
  void operator()(cups_dest_t* d) const noexcept { cupsFreeDests(1, d); }
};
using PtrHttp = std::unique_ptr<http_t, FermeHttp>;
using PtrIpp = std::unique_ptr<ipp_t, LibereIpp>;
using PtrDestination = std::unique_ptr<cups_dest_t, LibereDestination>;

// What demander_attributs asks for and lire_groupe recognises; the two lists must change together.
constexpr const char* ATTRIBUTS_IMPRIMANTE[] = {"printer-name",           "printer-state",
                                                "printer-state-reasons",  "printer-is-accepting-jobs",
                                                "printer-make-and-model", "device-uri"};

// CUPS's own texts are English (and "Bad file descriptor" when no scheduler answers): the cashier
// reads what the status means, with the number for whoever helps.
std::string texte_erreur(ipp_status_t statut) {
  // Kept for any status the switch does not list. IPP_STATUS_ERROR_NOT_FOUND is 0x0406, so its
  // text ends with "erreur CUPS 1030".
  const char* texte = "CUPS signale une erreur";
  switch (statut) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      texte = "le service d'impression ne répond pas";
      break;
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
      texte = "CUPS ne connaît pas cette imprimante";
      break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      texte = "CUPS refuse l'accès";
      break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      texte = "l'imprimante refuse les travaux";
      break;
    case IPP_STATUS_ERROR_BUSY:
      texte = "l'imprimante est occupée";
      break;
    case IPP_STATUS_ERROR_TIMEOUT:
    case IPP_STATUS_ERROR_TEMPORARY:
      texte = "CUPS n'a pas répondu à temps";
      break;
    case IPP_STATUS_ERROR_DEVICE:
      texte = "l'imprimante est en erreur";
      break;
    case IPP_STATUS_ERROR_JOB_CANCELED:
      texte = "travail annulé";
      break;
    default:
      break;
  }
  return fmt::format("{}, erreur CUPS {}", texte, static_cast<int>(statut));
}

// The last libcups error of the calling thread.
std::string texte_erreur_systeme() { return texte_erreur(cupsLastError()); }

// A scheduler that stops answering must not hold a print command much past the job watch's delay.
constexpr int DELAI_CONNEXION_MS = 5000;
constexpr double DELAI_REPONSE_S = 5.0;

// Opens a new connection on each call, to the server, port and encryption of the client
// configuration. A failure is reported as an unavailable service, whatever stopped the connection.
Resultat<PtrHttp> connecter() {
  PtrHttp http(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, DELAI_CONNEXION_MS, nullptr));
  if (!http) return echec(texte_erreur(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE));
  // The connection delay covers only the opening; this one, in seconds rather than milliseconds,
  // governs later waits for data.
  httpSetTimeout(http.get(), DELAI_REPONSE_S, nullptr, nullptr);
  return http;
}

// A null reply means that no answer came. The successful statuses are 0 to 2, so a request whose
// attributes were partly ignored or conflicting still counts as done.
bool reussi(ipp_t* reponse) { return reponse && ippGetStatusCode(reponse) <= IPP_STATUS_OK_CONFLICTING; }

bool commence_par(std::string_view s, std::string_view debut) { return s.substr(0, debut.size()) == debut; }
// The size test comes first: with a shorter text the subtraction would wrap around and substr
// would throw.
bool finit_par(std::string_view s, std::string_view fin) {
  return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}

// One printer's attributes, read from the group that starts at `a`; leaves `a` past the group.
struct Attributs {
  std::optional<std::string> nom;
  std::optional<int> etat;
  // True until the printer says otherwise, so a reply without this attribute does not mark it
  // unavailable.
  bool accepte = true;
  std::vector<std::string> raisons;
  std::optional<std::string> modele;
  std::optional<std::string> uri;
};

// Stops at the first attribute outside the printer group, or at null at the end of the reply. The
// caller resumes from there, which is how a list of printers is read group by group.
Attributs lire_groupe(ipp_t* reponse, ipp_attribute_t*& a) {
  Attributs r;
  for (; a && ippGetGroupTag(a) == IPP_TAG_PRINTER; a = ippNextAttribute(reponse)) {
    const char* nom = ippGetName(a);
    // A string_view cannot be built from a null name.
    if (!nom) continue;
    const std::string_view n(nom);
    if (n == "printer-name") {
      r.nom = ippGetString(a, 0, nullptr);
    } else if (n == "printer-state") {
      r.etat = ippGetInteger(a, 0);
    } else if (n == "printer-is-accepting-jobs") {
      r.accepte = ippGetBoolean(a, 0);
    } else if (n == "printer-state-reasons") {
      // The one attribute here read with all its values: a printer can report several reasons at
      // once.
      for (int i = 0; i < ippGetCount(a); ++i) {
        if (const char* s = ippGetString(a, i, nullptr)) r.raisons.emplace_back(s);
      }
    } else if (n == "printer-make-and-model") {
      if (const char* s = ippGetString(a, 0, nullptr)) r.modele = s;
    } else if (n == "device-uri") {
      if (const char* s = ippGetString(a, 0, nullptr)) r.uri = s;
    }
  }
  return r;
}

// A group with no state, model or URI tells nothing about the printer, so the answer is nullopt
// rather than a trouble-free state. If only the state is absent, idle is assumed, which adds no
// trouble.
std::optional<EtatImprimante> etat_depuis(const Attributs& a) {
  if (!a.etat && !a.modele && !a.uri) return std::nullopt;
  return EtatImprimante{troubles_imprimante_cups(a.etat.value_or(IPP_PSTATE_IDLE), a.accepte, a.raisons),
                        a.modele.value_or(""), port_cups(a.uri.value_or(""))};
}

void demander_attributs(ipp_t* requete) {
  ippAddStrings(requete, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(ATTRIBUTS_IMPRIMANTE)), nullptr, ATTRIBUTS_IMPRIMANTE);
}

}  // namespace

// The name serves the cups* job calls and the URI the hand-built IPP requests. The document name
// stays empty until commencer_travail sets it for envoyer.
struct Imprimante::Etat {
  PtrHttp http;
  std::string nom;
  std::string uri;
  std::string nom_document;
};

Imprimante::Imprimante(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) {}
// Defaulted here, where Etat is complete: unique_ptr needs the full type to destroy it.
Imprimante::Imprimante(Imprimante&&) noexcept = default;
Imprimante& Imprimante::operator=(Imprimante&&) noexcept = default;
Imprimante::~Imprimante() = default;

Resultat<Imprimante> Imprimante::ouvrir(const std::string& nom) {
  // An empty name would name the default destination.
  if (nom.empty()) return echec(texte_erreur(IPP_STATUS_ERROR_NOT_FOUND));
  auto http = connecter();
  if (!http) return std::unexpected(http.error());
  PtrDestination destination(cupsGetNamedDest(http->get(), nom.c_str(), nullptr));
  if (!destination) return echec(texte_erreur_systeme());
  std::string uri;
  if (const char* u = cupsGetOption("printer-uri-supported", destination->num_options, destination->options)) {
    uri = u;
  } else {
    char tampon[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, tampon, sizeof tampon, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     nom.c_str());
    uri = tampon;
  }
  return Imprimante(std::make_unique<Etat>(Etat{std::move(*http), nom, std::move(uri), {}}));
}

// Any failure gives nullopt, without its reason; cupsLastError still reflects this request
// afterwards, so read an earlier error before calling.
std::optional<EtatImprimante> Imprimante::lire_etat() {
  ipp_t* requete = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, etat_->uri.c_str());
  demander_attributs(requete);
  PtrIpp reponse(cupsDoRequest(etat_->http.get(), requete, "/"));
  if (!reussi(reponse.get())) return std::nullopt;
  // The reply opens with the operation attributes, which are skipped to reach the printer's group.
  ipp_attribute_t* a = ippFirstAttribute(reponse.get());
  while (a && ippGetGroupTag(a) != IPP_TAG_PRINTER) a = ippNextAttribute(reponse.get());
  return etat_depuis(lire_groupe(reponse.get(), a));
}

// Creates a job that has no document yet; envoyer supplies it. libcups answers 0 on failure, so a
// returned number is above zero.
Resultat<std::uint32_t> Imprimante::commencer_travail(const std::string& nom_document) {
  const int travail = cupsCreateJob(etat_->http.get(), etat_->nom.c_str(), nom_document.c_str(), 0, nullptr);
  if (travail <= 0) return echec(texte_erreur_systeme());
  etat_->nom_document = nom_document;
  return static_cast<std::uint32_t>(travail);
}

// Sends the whole document or fails, so the count returned is always the full size. The raw format
// keeps CUPS filters from converting the bytes. The final 1 marks the job's last document, so one
// call serves one job.
Resultat<std::size_t> Imprimante::envoyer(std::uint32_t travail, std::string_view octets) {
  http_t* http = etat_->http.get();
  const int id = static_cast<int>(travail);
  const bool envoye = cupsStartDocument(http, etat_->nom.c_str(), id, etat_->nom_document.c_str(), CUPS_FORMAT_RAW,
                                        1) == HTTP_STATUS_CONTINUE &&
                      cupsWriteRequestData(http, octets.data(), octets.size()) == HTTP_STATUS_CONTINUE &&
                      cupsFinishDocument(http, etat_->nom.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (envoye) return octets.size();
  // Taken before the cancellation, whose own request would replace the last error.
  std::string texte = texte_erreur_systeme();
  // Otherwise the job would stay in the queue without a complete document.
  supprimer_travail(travail);
  return echec(std::move(texte));
}

// Three outcomes: an error when the state could not be learnt, an empty optional when the job is
// gone, or its state.
Resultat<std::optional<EtatTravail>> Imprimante::etat_travail(std::uint32_t travail) {
  ipp_t* requete = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, etat_->uri.c_str());
  ippAddInteger(requete, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", static_cast<int>(travail));
  ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  PtrIpp reponse(cupsDoRequest(etat_->http.get(), requete, "/"));
  if (!reussi(reponse.get())) {
    // Only the scheduler's own "no such job" means that the job left the queue.
    if (reponse && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::optional<EtatTravail>{};
    return echec(texte_erreur_systeme());
  }
  ipp_attribute_t* a = ippFindAttribute(reponse.get(), "job-state", IPP_TAG_ENUM);
  if (!a) return std::optional<EtatTravail>{};
  const int etat = ippGetInteger(a, 0);
  Troubles imprimante;
  // Only these two states take the printer's troubles into account, so the others are spared a
  // second request. If that request fails the set stays empty: a processing job then shows no
  // trouble, a stopped one Erreur.
  if (etat == IPP_JSTATE_PROCESSING || etat == IPP_JSTATE_STOPPED) {
    if (auto e = lire_etat()) imprimante = e->troubles;
  }
  return std::optional(etat_travail_cups(etat, imprimante));
}

// Best effort: the result is ignored. The last argument, 0, cancels without purging the job's
// record. Pass a number from commencer_travail, since CUPS takes job 0 as the current job.
void Imprimante::supprimer_travail(std::uint32_t travail) {
  (void)cupsCancelJob2(etat_->http.get(), etat_->nom.c_str(), static_cast<int>(travail), 0);
}

Resultat<ListeImprimantes> lister_imprimantes_systeme() {
  auto http = connecter();
  if (!http) return std::unexpected(http.error());
  ipp_t* requete = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  demander_attributs(requete);
  PtrIpp reponse(cupsDoRequest(http->get(), requete, "/"));
  ListeImprimantes liste;
  if (!reussi(reponse.get())) {
    // The scheduler answers "not found" when no printer is installed.
    if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) return echec(texte_erreur_systeme());
  } else {
    // No step in the loop header: each pass moves `a` itself, by one attribute here or by a whole
    // group in lire_groupe.
    for (ipp_attribute_t* a = ippFirstAttribute(reponse.get()); a;) {
      if (ippGetGroupTag(a) != IPP_TAG_PRINTER) {
        a = ippNextAttribute(reponse.get());
        continue;
      }
      Attributs attributs = lire_groupe(reponse.get(), a);
      // Without a name the printer could not be opened later, so its group is dropped.
      if (!attributs.nom) continue;
      liste.imprimantes.push_back(ImprimanteSysteme{*attributs.nom, etat_depuis(attributs)});
    }
  }
  // Asked even when the list is empty; par_defaut is left as it was when there is no default.
  if (const char* defaut = cupsGetDefault2(http->get())) liste.par_defaut = defaut;
  return liste;
}

// Troubles add up across reasons, but each reason gives at most one. A stopped printer with
// "media-empty-warning" and "door-open-report" yields Pause, SansPapier and CapotOuvert. Prefixes
// are compared because CUPS may append a severity; "none" matches nothing.
Troubles troubles_imprimante_cups(int etat_ipp, bool accepte_travaux, std::span<const std::string> raisons) {
  Troubles troubles;
  if (etat_ipp == IPP_PSTATE_STOPPED) troubles |= Trouble::Pause;
  if (!accepte_travaux) troubles |= Trouble::Indisponible;
  for (const std::string& r : raisons) {
    if (commence_par(r, "offline")) {
      troubles |= Trouble::HorsLigne;
    } else if (commence_par(r, "media-empty") || commence_par(r, "media-needed")) {
      troubles |= Trouble::SansPapier;
    } else if (commence_par(r, "media-jam")) {
      troubles |= Trouble::Bourrage;
    } else if (commence_par(r, "door-open") || commence_par(r, "cover-open")) {
      troubles |= Trouble::CapotOuvert;
    } else if (r.find("-intervention") != std::string::npos) {
      troubles |= Trouble::Intervention;
    } else if (finit_par(r, "-error")) {
      // Last, so that "media-jam-error" counts as Bourrage and not as a general error;
      // "toner-empty-error" ends up here, while "toner-low-warning" gives nothing.
      troubles |= Trouble::Erreur;
    }
  }
  return troubles;
}

EtatTravail etat_travail_cups(int etat_travail_ipp, Troubles imprimante) {
  // The device troubles of the printer a job is printing on, as a spooler marks them on the job.
  const auto troubles = [imprimante] {
    Troubles t;
    for (Trouble commun : {Trouble::HorsLigne, Trouble::SansPapier, Trouble::Intervention}) {
      if (imprimante.contient(commun)) t |= commun;
    }
    // A jam or an open cover becomes a plain Erreur on the job; the precise cause remains in the
    // printer's own state.
    for (Trouble panne : {Trouble::Bourrage, Trouble::CapotOuvert, Trouble::Erreur}) {
      if (imprimante.contient(panne)) t |= Trouble::Erreur;
    }
    return t;
  };
  switch (etat_travail_ipp) {
    case IPP_JSTATE_HELD:
      return {{Trouble::Pause}};
    case IPP_JSTATE_PROCESSING:
      return {troubles()};
    case IPP_JSTATE_STOPPED: {
      Troubles t = troubles();
      // A paused printer is shown on a stopped job only; a processing job ignores it.
      if (imprimante.contient(Trouble::Pause)) t |= Trouble::Pause;
      // A stopped job never looks trouble-free: with no known cause it is given Erreur.
      return {t.vide() ? Troubles{Trouble::Erreur} : t};
    }
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
      return {{Trouble::Annule}};
    case IPP_JSTATE_COMPLETED:
      // The only state that sets the second field.
      return {{}, true};
    default:
      return {};  // pending: waiting for its turn
  }
}

std::string port_cups(std::string_view uri) {
  const auto deux_points = uri.find(':');
  return std::string(deux_points == std::string_view::npos ? uri : uri.substr(0, deux_points + 1));
}

}  // namespace poste::plateforme
