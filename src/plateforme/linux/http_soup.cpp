/*
 * Performs blocking HTTP reads with libsoup, into a string or into a file. Both calls first start
 * a deadline timer, then open the exchange, which checks the address and the status, and then read
 * the stream piece by piece while enforcing the size limit. The timer thread shares a cancellable
 * with the blocking calls, so passing the deadline makes the current wait fail, and the error text
 * then names the deadline instead of the cancellation.
 */
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <libsoup/soup.h>

#include "plateforme/gtk/gtk.hpp"
#include "plateforme/http.hpp"

namespace poste::plateforme::http {

namespace {

using gtk::Erreur;
using gtk::Objet;

constexpr const char* MSG_ECHEANCE = "réponse trop lente, rien de complet en {} s";

// Rounds up to whole seconds, so a short delay is not shown as 0: 1 ms gives 1 and 1500 ms gives
// 2.
long secondes(std::chrono::steady_clock::duration d) {
  return static_cast<long>((std::chrono::duration_cast<std::chrono::milliseconds>(d).count() + 999) / 1000);
}

// Cancels whatever the exchange waits on once the deadline is past: libsoup's own time-out bounds
// each wait, not the call.
class Echeance {
 public:
  explicit Echeance(std::chrono::steady_clock::time_point fin)
      : duree_(fin - std::chrono::steady_clock::now()), annulation_(g_cancellable_new()), fil_([this, fin] {
          std::unique_lock garde(verrou_);
          // Sleeps until the deadline or until the destructor sets fini_; the predicate absorbs
          // spurious wake-ups. A deadline already past cancels at once.
          if (!reveil_.wait_until(garde, fin, [this] { return fini_; })) {
            // Set before cancelling and under the lock, so a call that fails through this
            // cancellation finds the flag already set when it asks for the cause.
            depassee_ = true;
            g_cancellable_cancel(annulation_.get());
          }
        }) {}
  ~Echeance() {
    {
      // Changing fini_ under the lock keeps the timer from missing the wake-up between its test
      // and its wait. The join must come before the members are destroyed, since the thread uses
      // them.
      std::lock_guard garde(verrou_);
      fini_ = true;
    }
    reveil_.notify_all();
    fil_.join();
  }
  Echeance(const Echeance&) = delete;
  Echeance& operator=(const Echeance&) = delete;
  GCancellable* annulation() const { return annulation_.get(); }
  // The deadline's own sentence when it is what stopped the call.
  std::optional<std::string> depassee() {
    std::lock_guard garde(verrou_);
    if (!depassee_) return std::nullopt;
    return fmt::format(MSG_ECHEANCE, secondes(duree_));
  }

 private:
  std::chrono::steady_clock::duration duree_;
  Objet<GCancellable> annulation_;
  std::mutex verrou_;
  std::condition_variable reveil_;
  bool fini_ = false, depassee_ = false;
  std::thread fil_;  // last: it starts once everything above exists
};

std::string cause(const GError* e, std::chrono::milliseconds delai) {
  if (!e) return "erreur inconnue";
  if (g_error_matches(e, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    return fmt::format("pas de réponse en {} s", (delai.count() + 999) / 1000);
  }
  if (g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) return "connexion refusée";
  if (e->domain == G_RESOLVER_ERROR) return "adresse du serveur inconnue";
  if (e->domain == G_TLS_ERROR || g_error_matches(e, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED)) {
    return fmt::format("connexion impossible : {}", e->message);
  }
  return e->message;
}

// A session whose every wait (connection, each read) is bounded by `delai`.
Objet<SoupSession> session(std::chrono::milliseconds delai) {
  // At least 1, because libsoup takes a timeout of 0 as no timeout at all. The value is rounded
  // up, so 1200 ms becomes 2 s.
  const auto secondes = static_cast<guint>(std::max<std::int64_t>(1, (delai.count() + 999) / 1000));
  return Objet<SoupSession>(soup_session_new_with_options("timeout", secondes, "user-agent", "quillmark-poste", nullptr));
}

// Members are destroyed in reverse order: the stream goes first, then the message, then the
// session they came from.
struct Echange {
  Objet<SoupSession> session;
  Objet<SoupMessage> message;
  Objet<GInputStream> flux;
};

std::string cause(const GError* e, std::chrono::milliseconds delai, Echeance& echeance) {
  // The deadline is asked first, since its cancellation would otherwise surface as GLib's generic
  // cancelled error.
  if (auto d = echeance.depassee()) return *d;
  return cause(e, delai);
}

Resultat<Echange> ouvrir(const std::string& adresse, std::chrono::milliseconds delai, Echeance& echeance) {
  if (!adresse_http(adresse)) return echec("adresse refusée : seules http et https sont lues");
  Echange e{session(delai), nullptr, nullptr};
  e.message.reset(soup_message_new("GET", adresse.c_str()));
  if (!e.message) return echec("adresse illisible");
  GError* brut = nullptr;
  e.flux.reset(soup_session_send(e.session.get(), e.message.get(), echeance.annulation(), &brut));
  // Takes ownership right after the call, so every return below frees the error; it holds null on
  // success.
  Erreur erreur(brut);
  if (!e.flux) return echec(cause(erreur.get(), delai, echeance));
  const auto statut = soup_message_get_status(e.message.get());
  // Redirects are followed by the session, so a 3xx that still arrives here is refused like any
  // other status outside 200 to 299.
  if (statut < 200 || statut >= 300) return echec(fmt::format("réponse HTTP {}", static_cast<int>(statut)));
  return e;
}

}  // namespace

bool adresse_http(std::string_view adresse) {
  auto commence = [&](std::string_view p) {
    return adresse.size() > p.size() && g_ascii_strncasecmp(adresse.data(), p.data(), p.size()) == 0;
  };
  return commence("http://") || commence("https://");
}

Resultat<std::string> lire(const std::string& adresse, const Limites& limites) {
  // Declared before the exchange so that it is destroyed after it: the timer and its cancellable
  // outlive the stream.
  Echeance echeance(limites.echeance);
  auto e = ouvrir(adresse, limites.delai, echeance);
  if (!e) return std::unexpected(e.error());
  std::string corps;
  char tampon[16384];
  for (;;) {
    GError* brut = nullptr;
    const auto n = g_input_stream_read(e->flux.get(), tampon, sizeof tampon, echeance.annulation(), &brut);
    Erreur erreur(brut);
    if (n < 0) return echec(cause(erreur.get(), limites.delai, echeance));
    if (n == 0) break;
    corps.append(tampon, static_cast<std::size_t>(n));
    // Checked after each piece, so memory use passes the limit by at most one buffer. A body of
    // exactly taille_max bytes is accepted.
    if (corps.size() > limites.taille_max) return echec(fmt::format("réponse de plus de {} octets", limites.taille_max));
  }
  return corps;
}

Resultat<void> telecharger(const std::string& adresse, const std::filesystem::path& destination,
                           const Limites& limites, const Progression& progression) {
  Echeance echeance(limites.echeance);
  auto e = ouvrir(adresse, limites.delai, echeance);
  if (!e) return std::unexpected(e.error());
  const goffset longueur =
      soup_message_headers_get_content_length(soup_message_get_response_headers(e->message.get()));
  if (longueur > 0 && static_cast<std::uint64_t>(longueur) > limites.taille_max) {
    return echec(fmt::format("paquet de plus de {} octets", limites.taille_max));
  }
  if (progression.debut) progression.debut(longueur > 0 ? static_cast<std::uint64_t>(longueur) : 0);
  // Opened only once the status and announced length are accepted, so a refused answer leaves an
  // existing file untouched.
  std::ofstream sortie(destination, std::ios::binary | std::ios::trunc);
  if (!sortie) return echec("fichier de téléchargement impossible à créer");
  std::vector<char> tampon(1 << 16);
  std::uint64_t recu = 0;
  for (;;) {
    GError* brut = nullptr;
    const auto n = g_input_stream_read(e->flux.get(), tampon.data(), tampon.size(), echeance.annulation(), &brut);
    Erreur erreur(brut);
    if (n < 0) return echec(fmt::format("téléchargement interrompu ({})", cause(erreur.get(), limites.delai, echeance)));
    if (n == 0) break;
    recu += static_cast<std::uint64_t>(n);
    // Tested before writing, so the file never grows past the limit even when the server announced
    // no length or a false one.
    if (recu > limites.taille_max) return echec(fmt::format("paquet de plus de {} octets", limites.taille_max));
    sortie.write(tampon.data(), n);
    if (!sortie) return echec("écriture du paquet impossible (disque plein ?)");
    if (progression.morceau) progression.morceau(static_cast<std::uint64_t>(n));
    if (progression.controle) {
      if (auto r = progression.controle(recu); !r) return r;
    }
  }
  // Closing flushes what the stream still buffers, so a full disk may only show here.
  sortie.close();
  if (!sortie) return echec("écriture du paquet impossible (disque plein ?)");
  // An end of stream alone does not prove the body is whole, so the count is compared with the
  // announced length. Without one, this check is skipped.
  if (longueur > 0 && recu != static_cast<std::uint64_t>(longueur)) return echec("téléchargement incomplet");
  return {};
}

}  // namespace poste::plateforme::http
