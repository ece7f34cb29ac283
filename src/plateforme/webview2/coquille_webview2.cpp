/*
 * Keeps each station window as a Win32 window with a WebView2 view inside, found by its label.
 * Work on windows goes through SUR_PRINCIPAL to the main thread, with a fallback answer for when
 * the shell has stopped. creer makes the window at once, but its view arrives later in vue_prete;
 * until then, actions that need the view wait in the window's own queue. Window messages find
 * their record through GWLP_USERDATA, and WM_NCDESTROY is where a record leaves the map and the
 * owner is told.
 */
#include "plateforme/webview2/coquille_webview2.hpp"

#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "pages/pages.hpp"
#include "plateforme/principal.hpp"
#include "plateforme/webview2/vue.hpp"
#include "plateforme/windows/win32.hpp"
#include "station/journal.hpp"

namespace poste {

using plateforme::win32::etroit;
using plateforme::win32::large;
using webview2::Com;

namespace {

constexpr const char* MSG_ARRETEE = "fenêtres du poste fermées";
constexpr const wchar_t* CLASSE_FENETRE = L"quillmark.poste.fenetre";

std::string fenetre_absente(std::string_view libelle) { return fmt::format("window `{}` not found", libelle); }

// Picks the fallback by type: false for a bool, an error with MSG_ARRETEE for a Resultat, and a
// default value otherwise. So Resultat<bool> yields an error rather than false, and an optional
// monitor yields none.
template <class R>
R valeur_arretee() {
  if constexpr (std::is_same_v<R, bool>) {
    return false;
  } else if constexpr (requires { R(std::unexpected(std::string())); }) {
    return std::unexpected(std::string(MSG_ARRETEE));
  } else {
    return R{};
  }
}

// Gives the monitor's whole rectangle, taskbar included, in virtual-screen coordinates. A screen
// left of the primary one with left -1920 and right 0 gives x = -1920 and largeur = 1920. If
// Windows cannot describe the monitor, the default Moniteur is returned.
Moniteur vers_moniteur(HMONITOR m) {
  MONITORINFOEXW info{};
  // This size tells GetMonitorInfoW that it was given the extended structure, the one with room
  // for the device name.
  info.cbSize = sizeof info;
  Moniteur r;
  if (!::GetMonitorInfoW(m, &info)) return r;
  if (info.szDevice[0]) r.nom = etroit(info.szDevice);
  r.x = info.rcMonitor.left;
  r.y = info.rcMonitor.top;
  r.largeur = static_cast<std::uint32_t>(info.rcMonitor.right - info.rcMonitor.left);
  r.hauteur = static_cast<std::uint32_t>(info.rcMonitor.bottom - info.rcMonitor.top);
  return r;
}

DWORD style_de(bool decoree, bool redimensionnable) {
  // An undecorated window has no frame to drag, so redimensionnable plays no part in this case.
  if (!decoree) return WS_POPUP | WS_CLIPCHILDREN;
  DWORD s = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (!redimensionnable) s &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return s;
}

void enregistrer_classe() {
  // The static's initialiser runs once per process, however many shells are built. A failed
  // registration is not reported here; it appears when creer cannot make its window.
  static const bool faite = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = ::DefWindowProcW;  // replaced per window once its Fenetre exists
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = CLASSE_FENETRE;
    return ::RegisterClassExW(&c) != 0;
  }();
  (void)faite;
}

}  // namespace

// Windows keeps this record's raw address in GWLP_USERDATA, so the map holds it through a
// unique_ptr and it must never be moved to another address.
struct CoquilleWebView2::Fenetre {
  CoquilleWebView2* coquille = nullptr;
  std::string libelle;
  HWND hwnd = nullptr;
  bool prend_focus = true;
  bool maximisee_cachee = false;  // built hidden and maximized: shown maximized
  // In physical pixels, already scaled by creer.
  SIZE minimum{};
  Com<ICoreWebView2Controller> controleur;
  Com<ICoreWebView2> vue;
  // Actions asked for before the view exists, run in the order of the calls by vue_prete.
  std::vector<std::function<void(ICoreWebView2Controller*, ICoreWebView2*)>> en_attente;
  std::optional<COLORREF> couleur;
  bool plein_ecran = false;
  // This style and the rectangle below are meaningful only while plein_ecran is true; they are
  // what leaving full screen restores.
  DWORD style_avant = 0;
  RECT rect_avant{};
};

// The constructing thread is recorded as the main one, so the shell must be built on the thread
// that runs the message loop.
CoquilleWebView2::CoquilleWebView2(Options options) : options_(std::move(options)), principal_(std::this_thread::get_id()) {
  enregistrer_classe();
}

CoquilleWebView2::~CoquilleWebView2() = default;

template <class R>
R CoquilleWebView2::sur_principal(std::function<R()> travail, R si_arretee) {
  return plateforme::sur_principal_attendu<R>(options_.poster, principal_, arretee_, std::move(travail),
                                              std::move(si_arretee));
}

// The body captures the caller's locals by reference, string_view labels included, so it must run
// while the caller is still waiting. Whatever outlives the call, such as an action for avec_vue,
// has to copy what it needs.
#define SUR_PRINCIPAL(Type, ...) sur_principal<Type>([&, this]() -> Type __VA_ARGS__, valeur_arretee<Type>())
// Declares f and may return from the enclosing body, so it fits only bodies whose type accepts an
// echec.
#define FENETRE_OU_ECHEC(f, libelle) \
  Fenetre* f = trouver(libelle);     \
  if (!f) return echec(fenetre_absente(libelle))

// The pointer is good only until the window's WM_NCDESTROY, which frees the record.
CoquilleWebView2::Fenetre* CoquilleWebView2::trouver(std::string_view libelle) {
  auto it = fenetres_.find(libelle);
  return it == fenetres_.end() ? nullptr : it->second.get();
}

// Looks in the map directly, without the hop to the main thread made by existe, so it is for
// callers already on that thread.
HWND CoquilleWebView2::fenetre(std::string_view libelle) {
  auto* f = trouver(libelle);
  return f ? f->hwnd : nullptr;
}

bool CoquilleWebView2::existe(std::string_view libelle) {
  return SUR_PRINCIPAL(bool, { return trouver(libelle) != nullptr; });
}

LRESULT CALLBACK CoquilleWebView2::procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  auto* f = reinterpret_cast<Fenetre*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // No record is attached before creer stores it, nor after WM_NCDESTROY has cleared it; Windows'
  // default handling covers both moments.
  if (!f) return ::DefWindowProcW(hwnd, message, w, l);
  return f->coquille->traiter(f, message, w, l);
}

LRESULT CoquilleWebView2::traiter(Fenetre* f, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE:
      // The view does not follow its parent window by itself, so every change of size is copied to
      // it. Sizes that come before the controller exists are made up for in vue_prete.
      if (f->controleur) {
        RECT r{};
        ::GetClientRect(f->hwnd, &r);
        (void)f->controleur->put_Bounds(r);
      }
      return 0;
    case WM_SETFOCUS:
      // Passes the keyboard focus from the host window on to the page, except for windows made not
      // to take it.
      if (f->controleur && f->prend_focus) (void)f->controleur->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(l);
      // A minimum width of zero or less leaves Windows' own limits in place, for the height as
      // well.
      if (f->minimum.cx > 0) mm->ptMinTrackSize = POINT{f->minimum.cx, f->minimum.cy};
      return 0;
    }
    case WM_ERASEBKGND:
      if (f->couleur) {
        RECT r{};
        ::GetClientRect(f->hwnd, &r);
        HBRUSH pinceau = ::CreateSolidBrush(*f->couleur);
        ::FillRect(reinterpret_cast<HDC>(w), &r, pinceau);
        ::DeleteObject(pinceau);
        // A non-zero answer tells Windows that the background is already painted, so the default
        // handling does not erase it again.
        return 1;
      }
      break;
    // The last message a window receives, whichever way it was closed, which makes it the one
    // place for cleaning up. The label is copied first because erasing the map entry frees f.
    case WM_NCDESTROY: {
      const std::string libelle = f->libelle;
      ::SetWindowLongPtrW(f->hwnd, GWLP_USERDATA, 0);
      if (f->controleur) (void)f->controleur->Close();
      auto it = fenetres_.find(libelle);
      if (it != fenetres_.end() && it->second.get() == f) fenetres_.erase(it);
      // Called after the erase, so the owner's count no longer includes this window; only the
      // local copy of the label may be used by now.
      if (options_.fenetre_detruite) options_.fenetre_detruite(libelle);
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(f->hwnd, message, w, l);
}

// Runs the action at once or queues it until the view is ready. If the view never comes, the
// queued actions are dropped with the window, and the caller is not told.
void CoquilleWebView2::avec_vue(Fenetre* f, std::function<void(ICoreWebView2Controller*, ICoreWebView2*)> action) {
  if (f->vue) {
    action(f->controleur.Get(), f->vue.Get());
  } else {
    f->en_attente.push_back(std::move(action));
  }
}

// Completes a window once the engine has answered. When the view cannot be had, the failure is
// logged and the window stays open without one.
void CoquilleWebView2::vue_prete(Fenetre* f, HRESULT hr, ICoreWebView2Controller* controleur, std::string page) {
  if (FAILED(hr) || !controleur) {
    journal::erreur("vue de la fenêtre {} non créée : {}", f->libelle, webview2::texte_hresult(hr));
    return;
  }
  f->controleur = controleur;
  if (HRESULT h = controleur->get_CoreWebView2(&f->vue); FAILED(h) || !f->vue) {
    journal::erreur("vue de la fenêtre {} inaccessible : {}", f->libelle, webview2::texte_hresult(h));
    // Without this, traiter would go on sizing and focusing a controller whose view cannot be
    // reached.
    f->controleur.Reset();
    return;
  }
  // The close callback keeps the handle, not the record, which may be freed first. It posts
  // WM_CLOSE, so the window is not destroyed in the middle of the view's own callback.
  HWND hwnd = f->hwnd;
  auto branche = webview2::brancher(f->vue.Get(), {f->libelle, options_.environnement, options_.services,
                                                   [hwnd] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); }});
  if (!branche) journal::erreur("pont de la fenêtre {} : {}", f->libelle, branche.error());
  RECT r{};
  ::GetClientRect(f->hwnd, &r);
  (void)controleur->put_Bounds(r);
  if (options_.vue_creee) options_.vue_creee(f->libelle, f->vue.Get());
  // The list is moved out before it is run, so the loop does not walk a vector still attached to
  // the window.
  auto attente = std::move(f->en_attente);
  for (auto& action : attente) action(f->controleur.Get(), f->vue.Get());
  // Navigation comes last, so the bridge, the bounds and the waiting settings such as the
  // background colour are in place before the page loads. Without a working bridge the page is not
  // loaded.
  if (branche) (void)f->vue->Navigate(large(std::string(pages::ORIGINE) + page).c_str());
}

// Sizes are logical, at 96 dpi: a width of 1280 on a 144 dpi system becomes 1920 pixels. A size of
// zero lets Windows choose and rules out centring. The window is created hidden, for montrer to
// show. The record is in the map before the view is requested, since the answer comes later and
// checks that the window still has the same record.
Resultat<void> CoquilleWebView2::creer(const ReglagesFenetre& r) {
  return SUR_PRINCIPAL(Resultat<void>, {
    if (trouver(r.libelle)) return echec(fmt::format("a window with label `{}` already exists", r.libelle));
    auto f = std::make_unique<Fenetre>();
    f->coquille = this;
    f->libelle = r.libelle;
    f->prend_focus = r.prend_focus;
    f->maximisee_cachee = r.maximisee;

    const UINT dpi = ::GetDpiForSystem();
    const auto physique = [dpi](int logique) { return ::MulDiv(logique, static_cast<int>(dpi), 96); };
    f->minimum = SIZE{physique(r.largeur_min), physique(r.hauteur_min)};
    const DWORD style = style_de(r.decoree, r.redimensionnable);
    const DWORD etendu = r.prend_focus ? 0 : WS_EX_NOACTIVATE;
    int largeur = r.largeur > 0 ? physique(r.largeur) : CW_USEDEFAULT;
    int hauteur = r.hauteur > 0 ? physique(r.hauteur) : CW_USEDEFAULT;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (r.centree && r.largeur > 0 && r.hauteur > 0) {
      // The primary monitor's area without the taskbar. With a 1920 by 1040 area and a 1280 by 800
      // window, x is (1920 - 1280) / 2 = 320 and y is (1040 - 800) / 2 = 120.
      RECT travail{};
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &travail, 0);
      x = travail.left + (travail.right - travail.left - largeur) / 2;
      y = travail.top + (travail.bottom - travail.top - hauteur) / 2;
    }
    HWND hwnd = ::CreateWindowExW(etendu, CLASSE_FENETRE, large(r.titre).c_str(), style, x, y, largeur, hauteur,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return plateforme::win32::echec_systeme();
    f->hwnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(f.get()));
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CoquilleWebView2::procedure));
    Fenetre* brut = f.get();
    fenetres_.emplace(r.libelle, std::move(f));

    if (!options_.environnement) return {};  // windows without a web view (the shell's own tests)
    auto fin = webview2::sur_controleur([this, hwnd, brut, page = r.page](HRESULT hr, ICoreWebView2Controller* c) {
      // The window may have gone while its view was being made.
      if (reinterpret_cast<Fenetre*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)) == brut) vue_prete(brut, hr, c, page);
      return S_OK;
    });
    if (HRESULT hr = options_.environnement->CreateCoreWebView2Controller(hwnd, fin.Get()); FAILED(hr)) {
      ::DestroyWindow(hwnd);
      // By now DestroyWindow has gone through WM_NCDESTROY and freed the record, so the text is
      // built from r.
      return echec(fmt::format("vue de la fenêtre {} : {}", r.libelle, webview2::texte_hresult(hr)));
    }
    return {};
  });
}

// A pending maximized state wins over the choice to activate or not, and is used up by the first
// showing. The view's own visibility is set separately, later if it is not ready yet.
Resultat<void> CoquilleWebView2::montrer(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    const int mode = f->maximisee_cachee ? SW_SHOWMAXIMIZED : (f->prend_focus ? SW_SHOW : SW_SHOWNOACTIVATE);
    f->maximisee_cachee = false;
    ::ShowWindow(f->hwnd, mode);
    avec_vue(f, [](ICoreWebView2Controller* c, ICoreWebView2*) { (void)c->put_IsVisible(TRUE); });
    return {};
  });
}

// SetFocus sends WM_SETFOCUS to the window, and traiter then moves the focus into the page.
Resultat<void> CoquilleWebView2::focaliser(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    ::SetForegroundWindow(f->hwnd);
    ::SetFocus(f->hwnd);
    return {};
  });
}

// Acts on a minimized window only, because SW_RESTORE would also bring a maximized one back to its
// normal size.
Resultat<void> CoquilleWebView2::restaurer(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    if (::IsIconic(f->hwnd)) ::ShowWindow(f->hwnd, SW_RESTORE);
    return {};
  });
}

// A window still waiting to be shown maximized already counts as maximized, though Windows does
// not yet see it so.
Resultat<bool> CoquilleWebView2::est_maximisee(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<bool>, {
    FENETRE_OU_ECHEC(f, libelle);
    return f->maximisee_cachee || ::IsZoomed(f->hwnd) != FALSE;
  });
}

// SW_MAXIMIZE would make a hidden window appear, so for one the wish is only noted and montrer
// applies it.
Resultat<void> CoquilleWebView2::maximiser(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    if (::IsWindowVisible(f->hwnd)) {
      ::ShowWindow(f->hwnd, SW_MAXIMIZE);
    } else {
      f->maximisee_cachee = true;
    }
    return {};
  });
}

// Full screen on the monitor that holds the window (where positionner put it).
Resultat<void> CoquilleWebView2::plein_ecran(std::string_view libelle, bool actif) {
  // Asking for the current state does nothing; otherwise a second entry would save the full-screen
  // style and rectangle over the ones to restore.
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    if (actif == f->plein_ecran) return {};
    if (actif) {
      f->style_avant = static_cast<DWORD>(::GetWindowLongPtrW(f->hwnd, GWL_STYLE));
      ::GetWindowRect(f->hwnd, &f->rect_avant);
      const Moniteur m = vers_moniteur(::MonitorFromWindow(f->hwnd, MONITOR_DEFAULTTONEAREST));
      ::SetWindowLongPtrW(f->hwnd, GWL_STYLE, (f->style_avant & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
      ::SetWindowPos(f->hwnd, HWND_TOP, m.x, m.y, static_cast<int>(m.largeur), static_cast<int>(m.hauteur),
                     SWP_FRAMECHANGED | SWP_NOACTIVATE);
    } else {
      const RECT& a = f->rect_avant;
      ::SetWindowLongPtrW(f->hwnd, GWL_STYLE, f->style_avant);
      ::SetWindowPos(f->hwnd, nullptr, a.left, a.top, a.right - a.left, a.bottom - a.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    f->plein_ecran = actif;
    return {};
  });
}

// Takes raw screen pixels, with none of the scaling creer applies to sizes, so coordinates from a
// Moniteur fit directly.
Resultat<void> CoquilleWebView2::positionner(std::string_view libelle, int x, int y) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    if (!::SetWindowPos(f->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
      return plateforme::win32::echec_systeme();
    }
    return {};
  });
}

// Only the frame bits change and the rest of the style, visibility included, is kept. Windows
// caches the frame, so SWP_FRAMECHANGED is needed for the new style to take effect.
Resultat<void> CoquilleWebView2::decorations(std::string_view libelle, bool actives) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    auto style = static_cast<DWORD>(::GetWindowLongPtrW(f->hwnd, GWL_STYLE));
    style = actives ? (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW : (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP;
    ::SetWindowLongPtrW(f->hwnd, GWL_STYLE, style);
    ::SetWindowPos(f->hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return {};
  });
}

// DestroyWindow delivers WM_NCDESTROY before it returns, so on success the record is gone and the
// owner has been told by the time this answers; f must not be used after it.
Resultat<void> CoquilleWebView2::detruire(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    if (!::DestroyWindow(f->hwnd)) return plateforme::win32::echec_systeme();
    return {};
  });
}

// Windows keeps the apps' theme choice in the user's registry (0: dark).
Resultat<bool> CoquilleWebView2::theme_sombre(std::string_view libelle) {
  // The label serves only to check that the window exists, as the setting is the user's and not
  // the window's. A registry value that cannot be read gives an error, not a presumed light theme.
  return SUR_PRINCIPAL(Resultat<bool>, {
    FENETRE_OU_ECHEC(f, libelle);
    DWORD clair = 1, taille = sizeof clair;
    const LSTATUS s = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &clair, &taille);
    if (s != ERROR_SUCCESS) return plateforme::win32::echec_systeme(static_cast<DWORD>(s));
    return clair == 0;
  });
}

// Sets two layers: the window's own background, painted on WM_ERASEBKGND, and the colour the view
// shows behind its page. The view's part copies the colour, because it may run after this call has
// returned.
Resultat<void> CoquilleWebView2::fond(std::string_view libelle, Couleur c) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    f->couleur = RGB(c.rouge, c.vert, c.bleu);
    ::InvalidateRect(f->hwnd, nullptr, TRUE);
    avec_vue(f, [c](ICoreWebView2Controller* controleur, ICoreWebView2*) {
      Com<ICoreWebView2Controller2> c2;
      // An engine without this newer interface refuses it, and the view then keeps its default
      // background.
      if (SUCCEEDED(controleur->QueryInterface(IID_ICoreWebView2Controller2, reinterpret_cast<void**>(c2.GetAddressOf())))) {
        // WebView2 takes an opaque or a fully transparent colour only.
        (void)c2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{static_cast<BYTE>(c.alpha < 255 ? 0 : 255), c.rouge, c.vert, c.bleu});
      }
    });
    return {};
  });
}

// An event for a missing window counts as a success. The script is built now and copied into the
// action, so one sent before the view is ready still carries the values of this moment.
Resultat<void> CoquilleWebView2::emettre(std::string_view libelle, std::string_view evenement, const Json& charge) {
  return SUR_PRINCIPAL(Resultat<void>, {
    Fenetre* f = trouver(libelle);
    if (!f) return {};  // nobody to tell
    const std::wstring script = large(pont::script_evenement(evenement, charge));
    avec_vue(f, [script](ICoreWebView2Controller*, ICoreWebView2* vue) { (void)vue->ExecuteScript(script.c_str(), nullptr); });
    return {};
  });
}

Resultat<std::vector<Moniteur>> CoquilleWebView2::moniteurs() {
  return SUR_PRINCIPAL(Resultat<std::vector<Moniteur>>, {
    std::vector<Moniteur> liste;
    const auto ajouter = [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
      // The callback is a plain function and can capture nothing, so the list comes in through the
      // LPARAM.
      reinterpret_cast<std::vector<Moniteur>*>(p)->push_back(vers_moniteur(m));
      return TRUE;
    };
    if (!::EnumDisplayMonitors(nullptr, nullptr, ajouter, reinterpret_cast<LPARAM>(&liste))) {
      return plateforme::win32::echec_systeme();
    }
    return liste;
  });
}

// The primary monitor's top left corner is the origin of the virtual screen, so the point (0, 0)
// lies on it.
std::optional<Moniteur> CoquilleWebView2::moniteur_principal() {
  return SUR_PRINCIPAL(std::optional<Moniteur>, {
    HMONITOR m = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!m) return std::nullopt;
    return vers_moniteur(m);
  });
}

// Gives none when the window lies outside every screen, whereas plein_ecran falls back to the
// nearest one.
std::optional<Moniteur> CoquilleWebView2::moniteur_de(std::string_view libelle) {
  return SUR_PRINCIPAL(std::optional<Moniteur>, {
    Fenetre* f = trouver(libelle);
    if (!f) return std::nullopt;
    HMONITOR m = ::MonitorFromWindow(f->hwnd, MONITOR_DEFAULTTONULL);
    if (!m) return std::nullopt;
    return vers_moniteur(m);
  });
}

}  // namespace poste
