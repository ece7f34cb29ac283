/*
 * Fetches an http or https address with a synchronous WinHTTP GET, either into memory (lire) or
 * into a file (telecharger). Both build an Echeance from the caller's limits, let ouvrir send the
 * request and accept only a 2xx status, then loop on lire_morceau until it answers 0. The same
 * Echeance follows the whole exchange, so the time spent connecting counts against the time left
 * for the body. Each loop enforces taille_max itself on the bytes really received.
 */
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "plateforme/http.hpp"
#include "plateforme/windows/win32.hpp"

namespace poste::plateforme::http {

namespace {

struct FermeInternet {
  void operator()(HINTERNET h) const { ::WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, FermeInternet>;

// Rounds up to whole seconds: 1500 ms gives 2, and 1 ms gives 1 rather than 0. A 30 s deadline
// measured a few milliseconds late, say 29998 ms, still reads as 30.
long secondes(std::chrono::steady_clock::duration d) {
  return static_cast<long>((std::chrono::duration_cast<std::chrono::milliseconds>(d).count() + 999) / 1000);
}

// WinHTTP's time-outs bound each wait, not the call: each wait is given no more than what is left
// before the deadline, and the deadline's own sentence is said once it is past.
class Echeance {
 public:
  explicit Echeance(std::chrono::steady_clock::time_point fin)
      : debut_(std::chrono::steady_clock::now()), fin_(fin) {}
  bool depassee() const { return std::chrono::steady_clock::now() >= fin_; }
  std::string phrase() const { return fmt::format("réponse trop lente, rien de complet en {} s", secondes(fin_ - debut_)); }
  // The smaller of delai and the time left, but at least 1, because WinHTTP takes 0 as waiting
  // forever. With a delai of 10000 ms, 2500 ms left gives 2500, and a deadline passed 40 ms ago
  // gives 1.
  int attente(std::chrono::milliseconds delai) const {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(delai.count(), reste.count())));
  }

 private:
  std::chrono::steady_clock::time_point debut_, fin_;
};

std::string cause(DWORD code, std::chrono::milliseconds delai) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return fmt::format("pas de réponse en {} s", (delai.count() + 999) / 1000);
    case ERROR_WINHTTP_CANNOT_CONNECT: return "connexion refusée";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "adresse du serveur inconnue";
    case ERROR_WINHTTP_SECURE_FAILURE: return "connexion impossible : certificat refusé";
    default: return win32::message(code);
  }
}

struct Echange {
  // Members are destroyed in reverse order, so the request closes before its connection and the
  // connection before its session. Keep this order of declaration.
  Internet session, connexion, requete;
};

Resultat<Echange> ouvrir(const std::string& adresse, std::chrono::milliseconds delai, const Echeance& echeance) {
  if (!adresse_http(adresse)) return echec("adresse refusée : seules http et https sont lues");
  const std::wstring large = win32::large(adresse);
  URL_COMPONENTS morceaux{};
  morceaux.dwStructSize = sizeof morceaux;
  // A length of -1 with a null pointer asks WinHttpCrackUrl for pointers into large instead of
  // copies. Those pieces have no terminating zero, hence the strings built with explicit lengths
  // below, and large must stay alive until then.
  morceaux.dwHostNameLength = morceaux.dwUrlPathLength = morceaux.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(large.c_str(), 0, 0, &morceaux)) return echec("adresse illisible");
  const std::wstring hote(morceaux.lpszHostName, morceaux.dwHostNameLength);
  const std::wstring chemin = std::wstring(morceaux.lpszUrlPath, morceaux.dwUrlPathLength) +
                              std::wstring(morceaux.lpszExtraInfo, morceaux.dwExtraInfoLength);
  Echange e;
  e.session.reset(::WinHttpOpen(L"quillmark-poste", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0));
  // Older Windows does not know the automatic proxy mode and refuses the first open, so the
  // default proxy setting is tried next.
  if (!e.session) e.session.reset(::WinHttpOpen(L"quillmark-poste", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                                WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!e.session) return echec(cause(::GetLastError(), delai));
  // A delai under one second is raised to 1000 ms for connecting, yet the deadline still caps it:
  // a delai of 300 gives 1000 with 5 s left, but 400 with 400 ms left. The time-outs are set on
  // the session before the request is opened, so that the request takes them over.
  const int ms = echeance.attente(std::chrono::milliseconds(std::max<std::int64_t>(1000, delai.count())));
  ::WinHttpSetTimeouts(e.session.get(), ms, ms, ms, ms);
  e.connexion.reset(::WinHttpConnect(e.session.get(), hote.c_str(), morceaux.nPort, 0));
  if (!e.connexion) return echec(cause(::GetLastError(), delai));
  const DWORD drapeaux = morceaux.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  e.requete.reset(::WinHttpOpenRequest(e.connexion.get(), L"GET", chemin.c_str(), nullptr, WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES, drapeaux));
  if (!e.requete) return echec(cause(::GetLastError(), delai));
  if (!::WinHttpSendRequest(e.requete.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(e.requete.get(), nullptr)) {
    // Read at once, before another call can change the last error.
    const DWORD code = ::GetLastError();
    return echec(echeance.depassee() ? echeance.phrase() : cause(code, delai));
  }
  // If the status cannot be read it stays 0, which the range check below refuses.
  DWORD statut = 0, taille = sizeof statut;
  ::WinHttpQueryHeaders(e.requete.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &statut, &taille, WINHTTP_NO_HEADER_INDEX);
  if (statut < 200 || statut >= 300) return echec(fmt::format("réponse HTTP {}", statut));
  return e;
}

// The announced length, 0 when the server gives none.
std::uint64_t longueur(HINTERNET requete) {
  // The length is read as text because the numeric query gives only 32 bits, too few for 4 GiB or
  // more. The 20 digits of the largest 64-bit value fit in the buffer, whose size is passed in
  // bytes, not characters.
  wchar_t tampon[32] = {};
  DWORD taille = sizeof tampon;
  if (!::WinHttpQueryHeaders(requete, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, tampon, &taille,
                             WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  return std::wcstoull(tampon, nullptr, 10);
}

// Reads the next piece within what is left before the deadline; 0 at the end.
Resultat<std::size_t> lire_morceau(HINTERNET requete, char* tampon, std::size_t taille, std::chrono::milliseconds delai,
                                   const Echeance& echeance) {
  if (echeance.depassee()) return echec(echeance.phrase());
  // Set again before each piece, since the time left shrinks as the body arrives.
  DWORD attente = static_cast<DWORD>(echeance.attente(delai));
  ::WinHttpSetOption(requete, WINHTTP_OPTION_RECEIVE_TIMEOUT, &attente, sizeof attente);
  // What has arrived, then no more: a read of a whole buffer waits for it to fill (Wine's does),
  // and a server sending a byte at a time would keep it from ever seeing the deadline.
  DWORD dispo = 0;
  if (!::WinHttpQueryDataAvailable(requete, &dispo)) {
    const DWORD code = ::GetLastError();
    return echec(echeance.depassee() ? echeance.phrase() : cause(code, delai));
  }
  if (dispo == 0) return std::size_t{0};
  DWORD lu = 0;
  // When more is waiting than the buffer holds, the rest stays for the next call: 100000 bytes
  // ready and a 16384-byte buffer give 16384 now.
  if (!::WinHttpReadData(requete, tampon, std::min(dispo, static_cast<DWORD>(taille)), &lu)) {
    const DWORD code = ::GetLastError();
    return echec(echeance.depassee() ? echeance.phrase() : cause(code, delai));
  }
  return static_cast<std::size_t>(lu);
}

}  // namespace

bool adresse_http(std::string_view adresse) {
  auto commence = [&](std::string_view p) {
    if (adresse.size() <= p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const char c = adresse[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != p[i]) return false;
    }
    return true;
  };
  return commence("http://") || commence("https://");
}

Resultat<std::string> lire(const std::string& adresse, const Limites& limites) {
  const Echeance echeance(limites.echeance);
  auto e = ouvrir(adresse, limites.delai, echeance);
  if (!e) return std::unexpected(e.error());
  std::string corps;
  char tampon[16384];
  for (;;) {
    auto n = lire_morceau(e->requete.get(), tampon, sizeof tampon, limites.delai, echeance);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    corps.append(tampon, *n);
    // Checked after the append, so corps can exceed the limit by at most one buffer before the
    // answer is refused.
    if (corps.size() > limites.taille_max) return echec(fmt::format("réponse de plus de {} octets", limites.taille_max));
  }
  return corps;
}

// On failure the destination may hold a partial file, which is left in place for the caller to
// deal with.
Resultat<void> telecharger(const std::string& adresse, const std::filesystem::path& destination,
                           const Limites& limites, const Progression& progression) {
  const Echeance echeance(limites.echeance);
  auto e = ouvrir(adresse, limites.delai, echeance);
  if (!e) return std::unexpected(e.error());
  // The announced length is checked before the destination is opened, so an answer refused here
  // does not truncate an existing file. A total of 0 means unknown, and progression.debut receives
  // it as such.
  const std::uint64_t total = longueur(e->requete.get());
  if (total > limites.taille_max) return echec(fmt::format("paquet de plus de {} octets", limites.taille_max));
  if (progression.debut) progression.debut(total);
  std::ofstream sortie(destination, std::ios::binary | std::ios::trunc);
  if (!sortie) return echec("fichier de téléchargement impossible à créer");
  std::vector<char> tampon(1 << 16);
  std::uint64_t recu = 0;
  for (;;) {
    auto n = lire_morceau(e->requete.get(), tampon.data(), tampon.size(), limites.delai, echeance);
    if (!n) return echec(fmt::format("téléchargement interrompu ({})", n.error()));
    if (*n == 0) break;
    // Counted before the write, so the file never grows past taille_max even when the server
    // announced less or nothing.
    recu += *n;
    if (recu > limites.taille_max) return echec(fmt::format("paquet de plus de {} octets", limites.taille_max));
    sortie.write(tampon.data(), static_cast<std::streamsize>(*n));
    if (!sortie) return echec("écriture du paquet impossible (disque plein ?)");
    if (progression.morceau) progression.morceau(*n);
    // morceau receives the size of this piece, controle the running total. An error from controle
    // stops the download and is returned unchanged.
    if (progression.controle) {
      if (auto r = progression.controle(recu); !r) return r;
    }
  }
  // The stream may still hold buffered bytes, so a full disk can show up only at close; the state
  // is tested again after it.
  sortie.close();
  if (!sortie) return echec("écriture du paquet impossible (disque plein ?)");
  if (total > 0 && recu != total) return echec("téléchargement incomplet");
  return {};
}

}  // namespace poste::plateforme::http
