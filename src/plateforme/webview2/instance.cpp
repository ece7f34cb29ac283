/*
 * Keeps the station to one process per session and moves links between launches. A later launch
 * gathers its links with liens_de_la_ligne and sends them with transmettre; the running process
 * decodes them with liens_recus. Both ends share one format, a JSON array tagged COPIE_LIENS, and
 * test the same scheme prefix.
 */
#include "plateforme/webview2/instance.hpp"

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <thread>

#include "plateforme/application.hpp"
#include "plateforme/windows/win32.hpp"

namespace poste::webview2 {

namespace {

// Per user session, as the station's folders are.
constexpr const wchar_t* NOM_MUTEX = L"Local\\quillmark.poste";

}  // namespace

Resultat<std::optional<Mutex>> premiere_instance() {
  Mutex m(::CreateMutexW(nullptr, FALSE, NOM_MUTEX));
  // CreateMutexW gives a valid handle even when the name already exists; only the last error tells
  // the cases apart, so it is read before another call can replace it.
  const DWORD erreur = ::GetLastError();
  if (!m) return plateforme::win32::echec_systeme(erreur);
  if (erreur == ERROR_ALREADY_EXISTS) return std::optional<Mutex>();
  return std::optional<Mutex>(std::move(m));
}

Resultat<void> transmettre(const std::vector<std::string>& liens) {
  const std::string texte = Json(liens).dump();
  // The running station may still be starting: its message window comes with its first steps.
  for (int essai = 0; essai < 200; ++essai) {
    if (HWND cible = ::FindWindowExW(HWND_MESSAGE, nullptr, CLASSE_MESSAGES, nullptr)) {
      COPYDATASTRUCT copie{COPIE_LIENS, static_cast<DWORD>(texte.size()), const_cast<char*>(texte.data())};
      DWORD_PTR resultat = 0;
      // A window that is found but fails to take the message ends the wait at once: only a missing
      // window is tried again.
      if (::SendMessageTimeoutW(cible, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copie), SMTO_ABORTIFHUNG, 10000,
                                &resultat)) {
        return {};
      }
      return plateforme::win32::echec_systeme();
    }
    // 200 tries 50 ms apart: about ten seconds before giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return echec("le poste déjà lancé ne répond pas");
}

std::optional<std::vector<std::string>> liens_recus(const COPYDATASTRUCT& copie) {
  if (copie.dwData != COPIE_LIENS || !copie.lpData) return std::nullopt;
  // Parsing without exceptions: malformed text gives a discarded value, which is not an array and
  // so ends as nullopt.
  const auto j = Json::parse(std::string_view(static_cast<const char*>(copie.lpData), copie.cbData), nullptr, false);
  if (!j.is_array()) return std::nullopt;
  std::vector<std::string> liens;
  for (const auto& l : j) {
    // Unfit entries are dropped one by one; an array with none left gives an empty list, not
    // nullopt.
    if (l.is_string() && l.get<std::string>().starts_with(std::string(SCHEMA_LIEN) + ":")) liens.push_back(l.get<std::string>());
  }
  return liens;
}

std::vector<std::string> liens_de_la_ligne() {
  int n = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  std::vector<std::string> liens;
  if (!arguments) return liens;
  // Starts at 1, since argument 0 is the program itself.
  for (int i = 1; i < n; ++i) {
    auto a = plateforme::win32::etroit(arguments[i]);
    if (a.starts_with(std::string(SCHEMA_LIEN) + ":")) liens.push_back(std::move(a));
  }
  ::LocalFree(arguments);
  return liens;
}

}  // namespace poste::webview2
