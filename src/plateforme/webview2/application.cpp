// The WebView2 shell's application: the single instance and its links, the engine's presence
// checked before anything touches the station's data, the environment with the station's scheme,
// the message loop, the hop to the main thread, notifications, the opener and the restart.
#include "plateforme/application.hpp"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "plateforme/webview2/application.hpp"
#include "plateforme/webview2/coquille_webview2.hpp"
#include "plateforme/webview2/instance.hpp"
#include "plateforme/webview2/moteur.hpp"
#include "plateforme/webview2/options.hpp"
#include "plateforme/webview2/vue.hpp"
#include "plateforme/windows/win32.hpp"
#include "station/journal.hpp"

namespace poste {

namespace {

using plateforme::win32::etroit;
using plateforme::win32::large;
using webview2::Com;

// The lParam carries a heap-allocated std::function<void()>* whose ownership passes to
// procedure_messages. Numbers from WM_APP up are left to applications, so no system message can be
// mistaken for it.
constexpr UINT MSG_TACHE = WM_APP + 1;

// Everything the running shell holds; it lives until the process exits, as the station does.
struct Application {
  CrochetsStation crochets;
  std::unique_ptr<webview2::Moteur> moteur;
  // Null until creer_fenetre_messages; from then on it receives both the posted tasks and the
  // links of a second launch, and notification icons are attached to it.
  HWND messages = nullptr;
  bool redemarrage = false;
  // What boucle answers, in place of the code carried by WM_QUIT, so the last value written before
  // the loop ends wins.
  int statut = EXIT_SUCCESS;
  std::vector<std::string> liens_de_lancement;
  Com<ICoreWebView2Environment> environnement;
  // The shell is given this member's address and the lambdas inside capture the Application by
  // reference, so the object must not move or be freed while the shell runs.
  pont::Services services;
  std::unique_ptr<CoquilleWebView2> coquille;
  // True once an icon has been added to the notification area; it decides between adding and
  // modifying, and whether there is one to remove at exit.
  bool icone = false;
};

// PostQuitMessage acts on the calling thread's queue, so this must run on the thread of the
// message loop; called from another, the loop would go on.
void quitter(Application& a, int statut) {
  a.statut = statut;
  ::PostQuitMessage(statut);
}

// Works at any stage of the start: without a shell it only reports and quits, with one it first
// destroys whichever windows exist. A label with no window gives an error that is ignored.
void echec_demarrage(Application& a, const std::string& raison) {
  std::cerr << "échec du démarrage du poste Quillmark : " << raison << '\n';
  journal::erreur("échec du démarrage du poste Quillmark : {}", raison);
  if (a.coquille) {
    for (const char* l : {FENETRE_AFFICHEUR, FENETRE_DEMARRAGE, FENETRE_POSTE}) (void)a.coquille->detruire(l);
  }
  // Comes last on purpose: destroying the last window already calls quitter with the old status,
  // and this call then puts the failure in its place.
  quitter(a, EXIT_FAILURE);
}

// N is deduced from the destination array, so one function serves the three differently sized
// fields. With a 64-unit title field, a 70-unit text keeps its first 63 units and index 63 takes
// the terminator.
template <std::size_t N>
void copier_tronque(wchar_t (&cible)[N], const std::wstring& texte) {
  const std::size_t n = std::min(texte.size(), N - 1);
  texte.copy(cible, n);
  cible[n] = L'\0';
}

Resultat<void> notifier(Application& a, const std::string& titre, const std::string& corps) {
  NOTIFYICONDATAW n{};
  n.cbSize = sizeof n;
  n.hWnd = a.messages;
  // The pair hWnd and uID names the icon for Windows; retirer_icone must use the same pair to find
  // it again.
  n.uID = 1;
  n.uFlags = NIF_INFO | NIF_ICON | NIF_TIP;
  n.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  copier_tronque(n.szTip, large(NOM_PRODUIT));
  copier_tronque(n.szInfoTitle, large(titre));
  copier_tronque(n.szInfo, large(corps));
  n.dwInfoFlags = NIIF_INFO;
  // The first notification adds the icon and later ones modify it. If adding fails, icone stays
  // false and the next notification tries to add again.
  const bool ok = ::Shell_NotifyIconW(a.icone ? NIM_MODIFY : NIM_ADD, &n);
  a.icone = a.icone || ok;
  if (!ok) {
    journal::alerte("notification non montrée : {}", titre);
    return echec("La zone de notification de Windows n'a pas pris la notification.");
  }
  return {};
}

// Must run after the message window exists, because its handle is copied here into sur_principal,
// and before the shell is built, which receives these services.
void installer_services(Application& a) {
  a.services.liens_de_lancement = [&a] { return a.liens_de_lancement; };
  a.services.redemarrer = [&a] {
    // Only notes the wish: the new process is started by executer after the loop has ended and the
    // instance mutex is released.
    a.redemarrage = true;
    quitter(a, EXIT_SUCCESS);
  };
  a.services.notifier = [&a](const std::string& titre, const std::string& corps) { return notifier(a, titre, corps); };
  a.services.ouvrir_externe = webview2::ouvrir_externe;
  HWND cible = a.messages;
  a.services.sur_principal = [cible](std::function<void()> tache) { webview2::poster(cible, std::move(tache)); };
}

void ouvrir(Application& a) {
  installer_services(a);
  a.coquille = std::make_unique<CoquilleWebView2>(CoquilleWebView2::Options{
      a.environnement.Get(), &a.services, a.services.sur_principal,
      [&a](const std::string& libelle) {
        a.crochets.fenetre_detruite(libelle);
        // The shell removes the window from its map before this callback, so a count of zero means
        // the last one has gone. Passing a.statut back keeps a status already set.
        if (a.coquille && a.coquille->nombre() == 0) quitter(a, a.statut);
      },
      [](const std::string& libelle, ICoreWebView2* vue) {
        if (libelle == FENETRE_POSTE) webview2::memoire_des_mots_de_passe(vue);
      }});
  if (auto r = a.crochets.ouvrir(*a.coquille, a.services); !r) echec_demarrage(a, r.error());
}

LRESULT CALLBACK procedure_messages(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  // Null for the messages sent while CreateWindowExW is still running, since the pointer is stored
  // only afterwards; hence the test before links are handled.
  auto* a = reinterpret_cast<Application*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == MSG_TACHE) {
    // Takes back the ownership that poster gave up, so the task is freed once it has run.
    std::unique_ptr<std::function<void()>> tache(reinterpret_cast<std::function<void()>*>(l));
    (*tache)();
    return 0;
  }
  if (message == WM_COPYDATA && a) {
    // The answer goes back to the sending process: TRUE when the data was recognised as links,
    // FALSE for any other WM_COPYDATA.
    if (auto liens = webview2::liens_recus(*reinterpret_cast<const COPYDATASTRUCT*>(l))) {
      a->crochets.seconde_instance(*liens);
      return TRUE;
    }
    return FALSE;
  }
  return ::DefWindowProcW(hwnd, message, w, l);
}

// A window under HWND_MESSAGE is never shown and gets no broadcasts, but takes messages posted or
// sent to its handle. A failed class registration shows up as a null handle from CreateWindowExW.
HWND creer_fenetre_messages(Application& a) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = procedure_messages;
  c.hInstance = ::GetModuleHandleW(nullptr);
  c.lpszClassName = webview2::CLASSE_MESSAGES;
  ::RegisterClassExW(&c);
  HWND h = ::CreateWindowExW(0, webview2::CLASSE_MESSAGES, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
  if (h) ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&a));
  return h;
}

// The environment, then the station's windows, once the engine has made it.
void demarrer_environnement(Application& a, const std::optional<std::filesystem::path>& local) {
  // Failure can come by two roads, the direct HRESULT or the later callback, and both end in
  // echec_demarrage. On the direct one WM_QUIT is posted before boucle starts, which then ends as
  // soon as it reads it.
  auto options = webview2::options_du_poste();
  auto fin = webview2::sur_environnement([&a](HRESULT hr, ICoreWebView2Environment* env) {
    if (FAILED(hr) || !env) {
      echec_demarrage(a, "environnement WebView2 non créé : " + webview2::texte_hresult(hr));
      return S_OK;
    }
    // The assignment takes a reference of its own, which keeps the environment alive after the
    // callback returns.
    a.environnement = env;
    ouvrir(a);
    return S_OK;
  });
  const HRESULT hr = a.moteur->creer_environnement(local.value_or(std::filesystem::path()), options.Get(), fin.Get());
  if (FAILED(hr)) echec_demarrage(a, "environnement WebView2 non créé : " + webview2::texte_hresult(hr));
}

int boucle(Application& a) {
  MSG m;
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; comparing with > 0 ends the loop on both,
  // where a plain truth test would spin on -1.
  while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  if (a.coquille) a.coquille->arreter();
  return a.statut;
}

// Must run before the message window is destroyed, since the icon is identified through that
// window's handle.
void retirer_icone(Application& a) {
  if (!a.icone) return;
  NOTIFYICONDATAW n{};
  n.cbSize = sizeof n;
  n.hWnd = a.messages;
  n.uID = 1;
  ::Shell_NotifyIconW(NIM_DELETE, &n);
}

}  // namespace

namespace webview2 {

// A message carries only integers, so the task travels as a pointer: procedure_messages frees it
// after a successful post, this function after a failed one. Posting queues even from the main
// thread, so the task never runs inside the caller's own call.
void poster(HWND cible, std::function<void()> tache) {
  auto* boite = new std::function<void()>(std::move(tache));
  if (!::PostMessageW(cible, MSG_TACHE, 0, reinterpret_cast<LPARAM>(boite))) delete boite;  // the loop has ended
}

void ouvrir_externe(const std::string& url) {
  const auto r = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", large(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW's result is a number dressed as a handle: above 32 is success, and 32 or less is
  // an error code, such as 2 for a file not found.
  if (r <= 32) journal::alerte("lien externe non ouvert : {}", plateforme::win32::message(static_cast<DWORD>(r)));
}

bool runtime_present(Moteur& moteur) {
  auto version = moteur.version();
  if (version) return true;
  journal::erreur("poste arrêté, WebView2 indisponible : {}", version.error());
  std::cerr << MSG_SANS_RUNTIME << '\n';
  ::MessageBoxW(nullptr, large(MSG_SANS_RUNTIME).c_str(), large(NOM_PRODUIT).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return false;
}

int executer(CrochetsStation crochets, std::unique_ptr<Moteur> moteur) {
  auto* a = new Application();  // process lifetime, see Application
  a->crochets = std::move(crochets);
  a->moteur = std::move(moteur);
  auto premiere = premiere_instance();
  if (!premiere) {
    std::cerr << "échec du démarrage du poste Quillmark : " << premiere.error() << '\n';
    return EXIT_FAILURE;
  }
  // Three outcomes are told apart: an error above, an empty value when a station already runs, and
  // otherwise the mutex this process now holds. A failed hand-over of the links is logged but
  // still exits with success.
  if (!*premiere) {
    if (auto r = transmettre(liens_de_la_ligne()); !r) journal::alerte("liens non transmis au poste lancé : {}", r.error());
    return EXIT_SUCCESS;
  }
  Mutex instance = std::move(**premiere);
  // Nothing of the station's data is touched before the engine is known to be there.
  if (!runtime_present(*a->moteur)) return EXIT_FAILURE;
  // WebView2 needs a single-threaded apartment on the thread that creates it and pumps its
  // messages.
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return EXIT_FAILURE;
  a->liens_de_lancement = liens_de_la_ligne();
  a->messages = creer_fenetre_messages(*a);
  if (!a->messages) {
    std::cerr << "échec du démarrage du poste Quillmark : " << plateforme::win32::message(::GetLastError()) << '\n';
    return EXIT_FAILURE;
  }
  auto local = a->crochets.preparer();
  if (!local) {
    std::cerr << "échec du démarrage du poste Quillmark : " << local.error() << '\n';
    return EXIT_FAILURE;
  }
  // Done before the engine is started; without a local folder there is nothing to purge and the
  // engine gets an empty profile path.
  if (*local) a->crochets.purger_ancien_stockage(ancien_stockage_des_pages(**local));
  demarrer_environnement(*a, *local);
  const int statut = boucle(*a);
  retirer_icone(*a);
  ::DestroyWindow(a->messages);
  instance.reset();  // the new process must find no station running
  if (a->redemarrage) {
    if (auto r = relancer(); !r) {
      std::cerr << "redémarrage du poste impossible : " << r.error() << '\n';
      return EXIT_FAILURE;
    }
  }
  return statut;
}

Resultat<void> relancer() {
  std::wstring programme(MAX_PATH, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, programme.data(), static_cast<DWORD>(programme.size()));
  // A truncated path makes GetModuleFileNameW return the buffer's full size, so n equal to the
  // size counts as a failure too.
  if (n == 0 || n >= programme.size()) return plateforme::win32::echec_systeme();
  programme.resize(n);
  // A private copy, because CreateProcessW may write into the command line it is given.
  std::wstring ligne = ::GetCommandLineW();
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION p{};
  if (!::CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage, &p)) {
    return plateforme::win32::echec_systeme();
  }
  // CreateProcessW hands over two handles that the caller must close; the new process runs on
  // without them.
  plateforme::win32::Poignee processus(p.hProcess), fil(p.hThread);
  return {};
}

}  // namespace webview2

// The arguments go unused: links and the restart read the process's command line themselves.
int executer_coquille(int, char**, CrochetsStation crochets) {
  return webview2::executer(std::move(crochets), webview2::moteur_du_systeme());
}

}  // namespace poste
