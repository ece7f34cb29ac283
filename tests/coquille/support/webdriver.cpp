/*
 * Drives a web page from C++ tests by starting a WebKitWebDriver child process and sending it JSON
 * over plain loopback HTTP. The driver object owns the child and gives each session its port; a
 * session then builds its requests from that port and its id, so the driver must outlive its
 * sessions. Element actions look up an XPath, act on the id found and try again while the page is
 * in motion. Driver refusals surface as std::runtime_error carrying the raw reply, and the retry
 * logic reads that text to tell a passing obstacle from a real failure. The free functions at the
 * end build XPaths and combine session calls.
 */
#include "support/webdriver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "support/station_essai.hpp"

namespace essai {

// Failures are not thrown here: without a socket or connection the answer keeps statut 0 and an
// empty body, which a caller testing for 200 takes as a refusal. That lets the constructor poll a
// driver that is not listening yet.
ReponseHttp requete_http(int port, const std::string& methode, const std::string& chemin, const std::string& corps,
                         const std::string& entetes) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return {};
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<uint16_t>(port));
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
    ::close(s);
    return {};
  }
  // Content-Length is counted in bytes, which size() gives for UTF-8 text. The "\r\n" after the
  // extra headers makes the blank line that ends the header block, so each extra line must bring
  // its own ending. "Connection: close" lets the read loop below take the end of the stream as the
  // end of the reply.
  const std::string requete = fmt::format(
      "{} {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Type: application/json; charset=utf-8\r\n"
      "Content-Length: {}\r\nConnection: close\r\n{}\r\n{}",
      methode, chemin, port, corps.size(), entetes, corps);
  // send may accept only part of the request, so the loop resumes at the first unsent byte.
  // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise SIGPIPE
  // could end the test process.
  for (std::size_t envoye = 0; envoye < requete.size();) {
    const auto n = ::send(s, requete.data() + envoye, requete.size() - envoye, MSG_NOSIGNAL);
    if (n <= 0) break;
    envoye += static_cast<std::size_t>(n);
  }
  std::string brut;
  char tampon[16384];
  for (ssize_t n; (n = ::recv(s, tampon, sizeof tampon, 0)) > 0;) brut.append(tampon, static_cast<std::size_t>(n));
  ::close(s);
  ReponseHttp r;
  // In "HTTP/1.1 200 OK" the status code starts at offset 9, after the eight characters of the
  // version and a space.
  if (brut.size() > 12) r.statut = std::atoi(brut.c_str() + 9);
  const auto fin_entetes = brut.find("\r\n\r\n");
  if (fin_entetes == std::string::npos) return r;
  std::string reste = brut.substr(fin_entetes + 4);
  // A chunked body is a run of hexadecimal sizes, each followed by its data, and a size of 0 ends
  // it. With "4\r\nabcd\r\n0\r\n\r\n", the size line ends at 1, four bytes are copied from offset
  // 3, and i moves to 1 + 2 + 4 + 2 = 9, the next size.
  if (brut.substr(0, fin_entetes).find("chunked") != std::string::npos) {
    std::size_t i = 0;
    while (i < reste.size()) {
      const auto fin_taille = reste.find("\r\n", i);
      const auto taille = std::stoul(reste.substr(i, fin_taille - i), nullptr, 16);
      if (taille == 0) break;
      r.corps += reste.substr(fin_taille + 2, taille);
      i = fin_taille + 2 + taille + 2;
    }
  } else {
    r.corps = std::move(reste);
  }
  return r;
}

namespace {

// A port free at this moment, as the kernel hands one out for 127.0.0.1.
int port_libre() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  // sin_port stays 0, which asks bind for a free port; getsockname then tells which one was given.
  // The socket is closed before returning so that the driver can bind that port itself. 0 means no
  // port was obtained.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

pid_t lancer_pilote(int port, std::vector<std::string> env) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<std::string> argv{"/usr/bin/WebKitWebDriver", fmt::format("--port={}", port), "--host=127.0.0.1"};
    // execve wants arrays of char pointers ended by a null. These point into the strings of argv
    // and env, which must stay alive and unresized until the call. If it fails, the child leaves
    // with 127 and the constructor's waitpid sees it gone.
    std::vector<char*> a, e;
    for (auto& t : argv) a.push_back(t.data());
    a.push_back(nullptr);
    for (auto& t : env) e.push_back(t.data());
    e.push_back(nullptr);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

PiloteWebDriver::PiloteWebDriver(const std::filesystem::path& racine) {
  const auto env = environnement_station(racine);
  // Another process can take the port between its choice and the driver's listen: the driver then
  // exits at once, and another port is tried.
  for (int essai = 0; essai < 5; ++essai) {
    port_ = port_libre();
    pid_ = lancer_pilote(port_, env);
    bool parti = false;
    const bool pret = attendre(
        [&] {
          int statut = 0;
          // WNOHANG makes this a poll. A match also reaps the child, so parti must stop both the
          // wait and the later kill: that pid no longer belongs to this object.
          parti = ::waitpid(pid_, &statut, WNOHANG) == pid_;
          return parti || requete_http(port_, "GET", "/status").statut == 200;
        },
        std::chrono::seconds(10));
    if (pret && !parti) return;
    if (!parti) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_ = -1;
  throw std::runtime_error("WebKitWebDriver ne répond pas");
}

PiloteWebDriver::~PiloteWebDriver() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  int statut = 0;
  ::waitpid(pid_, &statut, 0);
}

SessionWebDriver PiloteWebDriver::ouvrir_session(const std::string& binaire, const std::vector<std::string>& arguments) {
  const poste::Json demande = {
      {"capabilities",
       {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binaire}, {"args", arguments}}}}}}}};
  const auto r = requete_http(port_, "POST", "/session", demande.dump());
  // Parsing with exceptions off gives a discarded value for a body that is not JSON, so an empty
  // or broken reply reaches the same error as a refusal.
  const auto json = poste::Json::parse(r.corps, nullptr, false);
  if (r.statut != 200 || json.is_discarded() || !json["value"].contains("sessionId")) {
    throw std::runtime_error("session WebDriver refusée : " + r.corps);
  }
  return SessionWebDriver(port_, json["value"]["sessionId"].get<std::string>());
}

SessionWebDriver::~SessionWebDriver() { fermer(); }

// Clearing the id makes a second call, or the destructor after an explicit call, do nothing. A
// moved-from session has an empty id too, so only the new holder ends it.
void SessionWebDriver::fermer() {
  if (!id_.empty()) requete_http(port_, "DELETE", "/session/" + id_);
  id_.clear();
}

poste::Json SessionWebDriver::commande(const std::string& chemin, const poste::Json& corps) {
  const auto r = requete_http(port_, "POST", "/session/" + id_ + chemin, corps.dump());
  const auto json = poste::Json::parse(r.corps, nullptr, false);
  // The whole body goes into the message because it holds the WebDriver error name that passager
  // looks for.
  if (r.statut != 200 || json.is_discarded()) throw std::runtime_error("WebDriver : " + r.corps);
  return json["value"];
}

void SessionWebDriver::capturer(const std::filesystem::path& fichier) {
  const auto r = requete_http(port_, "GET", "/session/" + id_ + "/screenshot");
  const auto json = poste::Json::parse(r.corps, nullptr, false);
  if (r.statut != 200 || json.is_discarded()) throw std::runtime_error("WebDriver : " + r.corps);
  const auto base64 = json["value"].get<std::string>();
  // Base64 turns 4 characters into 3 bytes, and EVP_DecodeBlock writes full groups, padding
  // included. For 8 characters ending in "=", it writes 6 bytes and the resize below keeps 5.
  std::string png(base64.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(png.data()),
                                reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
  if (n < 0) throw std::runtime_error("WebDriver : capture illisible");
  // The decoder counts the padding as bytes.
  const auto remplissage = base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0;
  png.resize(static_cast<std::size_t>(n - remplissage));
  ecrire_fichier(fichier, png);
}

poste::Json SessionWebDriver::executer(const std::string& script, const poste::Json& arguments) {
  return commande("/execute/sync", {{"script", script}, {"args", arguments}});
}

poste::Json SessionWebDriver::executer_async(const std::string& script, const poste::Json& arguments) {
  return commande("/execute/async", {{"script", script}, {"args", arguments}});
}

// A refused lookup counts as not there yet and is asked again; the last reply is kept so that the
// final error can show it beside the page's text.
std::string SessionWebDriver::element(const std::string& xpath, std::chrono::milliseconds delai) {
  std::string id;
  std::string derniere;
  attendre(
      [&] {
        const auto r = requete_http(port_, "POST", "/session/" + id_ + "/element",
                                    poste::Json{{"using", "xpath"}, {"value", xpath}}.dump());
        const auto json = poste::Json::parse(r.corps, nullptr, false);
        derniere = r.corps;
        if (r.statut != 200 || json.is_discarded() || !json["value"].is_object() || json["value"].empty()) return false;
        id = json["value"].begin().value().get<std::string>();  // the one key is the W3C element identifier
        return true;
      },
      delai);
  if (id.empty()) throw std::runtime_error("élément introuvable : " + xpath + " (" + derniere + ")\n" + texte());
  return id;
}

namespace {

// A notice sliding in can cover the target for a moment, and a window coming to the front lays its
// controls out a frame later: the action is tried again until the delay, then fails naming its target.
bool passager(std::string_view erreur) {
  return erreur.find("element click intercepted") != std::string_view::npos ||
         erreur.find("element not interactable") != std::string_view::npos;
}

}  // namespace

void SessionWebDriver::agir_sur(const std::string& xpath, std::chrono::milliseconds delai,
                                const std::function<void(const std::string&)>& action) {
  // The deadline is looked at only after a failed try, and each lookup has its own full delai, so
  // the call can last longer than delai in all.
  const auto fin = std::chrono::steady_clock::now() + delai;
  for (;;) {
    try {
      // The lookup is repeated on each try, so an element the page has replaced meanwhile is acted
      // on through its new id.
      action(element(xpath, delai));
      return;
    } catch (const std::runtime_error& e) {
      if (!passager(e.what()) || std::chrono::steady_clock::now() >= fin) {
        if (const char* dossier = std::getenv("CAPTURES_POSTE")) capturer(std::filesystem::path(dossier) / "clic-manque.png");
        // The error from element() already names the XPath and is rethrown as it is; a refused
        // command does not, so its target is added.
        if (std::string_view(e.what()).find(xpath) != std::string_view::npos) throw;
        throw std::runtime_error(std::string(e.what()) + " — " + xpath);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // poll: until the control is laid out
    }
  }
}

void SessionWebDriver::cliquer(const std::string& xpath, std::chrono::milliseconds delai) {
  agir_sur(xpath, delai, [&](const std::string& id) { commande("/element/" + id + "/click", poste::Json::object()); });
}

void SessionWebDriver::saisir(const std::string& xpath, const std::string& texte, std::chrono::milliseconds delai) {
  agir_sur(xpath, delai, [&](const std::string& id) {
    // Clearing first keeps a second try from adding to text left by the one before.
    commande("/element/" + id + "/clear", poste::Json::object());
    commande("/element/" + id + "/value", {{"text", texte}});
  });
}

void SessionWebDriver::taper(const std::string& touches) {
  poste::Json actions = poste::Json::array();
  for (std::size_t i = 0; i < touches.size();) {
    // One UTF-8 character per key.
    const auto octet = static_cast<unsigned char>(touches[i]);
    const std::size_t n = octet < 0x80 ? 1 : octet < 0xE0 ? 2 : octet < 0xF0 ? 3 : 4;
    const std::string touche = touches.substr(i, n);
    actions.push_back({{"type", "keyDown"}, {"value", touche}});
    actions.push_back({{"type", "keyUp"}, {"value", touche}});
    i += n;
  }
  commande("/actions", {{"actions", poste::Json::array({{{"type", "key"}, {"id", "clavier"}, {"actions", actions}}})}});
}

std::string SessionWebDriver::texte() {
  try {
    // WebDriver runs the script as a function body, hence the explicit return.
    const auto v = executer("return document.body ? document.body.innerText : ''");
    return v.is_string() ? v.get<std::string>() : std::string{};
  } catch (const std::exception&) {
    return {};  // the page is being replaced (a reload): nothing to read yet
  }
}

bool SessionWebDriver::attendre_texte(const std::string& attendu, std::chrono::milliseconds delai) {
  return attendre([&] { return texte().find(attendu) != std::string::npos; }, delai);
}

// The label must match whole once outer spaces are trimmed and inner runs collapsed. It sits
// between double quotes in the XPath, so it cannot hold one itself.
std::string bouton(const std::string& libelle) { return "//button[normalize-space()=\"" + libelle + "\"]"; }
std::string bouton_contenant(const std::string& morceau) {
  return "//button[contains(normalize-space(), \"" + morceau + "\")]";
}

std::string champ(const std::string& libelle) { return "//label[contains(normalize-space(),\"" + libelle + "\")]//input"; }

void se_connecter(SessionWebDriver& s, const std::string& email, const std::string& mot_de_passe) {
  // Heard: the form is gone, busy (its button disabled) or shows a refusal.
  const auto entendu = [&] {
    return s.executer("const f = document.querySelector('form.connexion');"
                      " return !f || !!f.querySelector('[role=alert]') || f.querySelector('button[type=submit]').disabled") == true;
  };
  // After a third unheard try the function returns without an error, so the caller must check the
  // page to know whether the sign-in took place.
  for (int essai = 0; essai < 3; ++essai) {
    s.saisir("//input[@type='email']", email);
    s.saisir("//input[@type='password']", mot_de_passe);
    s.cliquer(bouton("Se connecter"));
    if (attendre(entendu, std::chrono::seconds(10))) return;
  }
}

poste::Json invoquer(SessionWebDriver& s, const std::string& commande, const poste::Json& arguments) {
  // WebDriver adds its completion callback as the last argument. Both outcomes of the promise call
  // it, so a refused command comes back as a value instead of leaving the script to time out. The
  // default null arguments become undefined for the bridge.
  return s.executer_async(
      "const fini = arguments[arguments.length - 1];"
      "window.__QUILLMARK__.invoke(arguments[0], arguments[1] ?? undefined)"
      "  .then((v) => fini({ valeur: v }), (e) => fini({ erreur: String(e) }));",
      poste::Json::array({commande, arguments}));
}

}  // namespace essai
