/*
 * Creates, drives and destroys the GTK windows the station names by label, each holding one web
 * view. Public calls wrap their body in SUR_PRINCIPAL, which runs it on the thread that built the
 * object and yields a fixed fallback once the loop has ended; vue is the exception and reads the
 * table directly. A page's message travels from its content manager through message_recu to the
 * bridge, and the answer returns through the held reply, while emettre pushes events the other way
 * as script. However a window ends, its "destroy" signal leads to fin_de_fenetre, the one place
 * where its entry leaves the table.
 */
#include "plateforme/gtk/coquille_gtk.hpp"

#include <memory>
#include <type_traits>

#include <fmt/format.h>

#include "plateforme/gtk/boucle.hpp"
#include "plateforme/gtk/gtk.hpp"
#include "plateforme/gtk/pages.hpp"
#include "plateforme/gtk/webkit.hpp"
#include "plateforme/principal.hpp"

namespace poste {

namespace {

constexpr const char* MSG_ARRETEE = "fenêtres du poste fermées";

// WebKit's script message handler answers each message itself; its answer goes back by the call's id.
constexpr std::string_view TRANSPORT = R"JS((recevoir) => {
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmark;
  if (!canal) return null;
  return (message) => {
    canal.postMessage(message).then((texte) => recevoir(message.id, texte),
                                     (e) => recevoir(message.id, JSON.stringify({ erreur: String(e) })));
  };
})JS";

// The text is built from the label asked for, so the caller sees which window was missing.
std::string fenetre_absente(std::string_view libelle) { return fmt::format("window `{}` not found", libelle); }

// GDK 3 gives geometry in scaled units, so position and size are multiplied by the scale factor to
// get physical pixels: a 1280x720 monitor at x = 1280 with scale 2 becomes 2560x1440 at x = 2560.
Moniteur vers_moniteur(GdkMonitor* m) {
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);
  const int echelle = gdk_monitor_get_scale_factor(m);
  Moniteur r;
  // The model may be null or empty; the name then keeps its default value.
  if (const char* modele = gdk_monitor_get_model(m); modele && *modele) r.nom = modele;
  r.x = g.x * echelle;
  r.y = g.y * echelle;
  r.largeur = static_cast<std::uint32_t>(g.width * echelle);
  r.hauteur = static_cast<std::uint32_t>(g.height * echelle);
  return r;
}

// Never below 1, because callers divide by the result.
int echelle_de(GtkWidget* w) { return std::max(1, gtk_widget_get_scale_factor(w)); }

// Builds the answer a call gives once the shell is stopped, chosen at compile time from the return
// type, so that no method has to spell out its own fallback.
template <class R>
R valeur_arretee() {
  // Tested first: for existe, a stopped shell simply has no window.
  if constexpr (std::is_same_v<R, bool>) {
    return false;
  } else if constexpr (requires { R(std::unexpected(std::string())); }) {
    // Taken by types that can be built from an error text, here the Resultat family; the caller
    // can then tell a stopped shell from a missing window.
    return std::unexpected(std::string(MSG_ARRETEE));
  } else {
    // The remaining types get their empty value: for std::optional<Moniteur>, no monitor.
    return R{};
  }
}

// Every navigation of every frame, and every request for a new window, passes here.
gboolean decider(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses of navigations already allowed
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A null address becomes an empty string, so the bridge's rule still gets to decide on it.
  const std::string adresse = uri ? uri : "";
  // Passed on so the rule can tell a link the user clicked from a navigation started in another
  // way, such as a script or a redirect.
  const bool lien_suivi = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  switch (pont::decider_navigation(adresse, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION, lien_suivi)) {
    case pont::Navigation::Permise:
      // For a new-window request this still opens nothing, since the "create" handler set in creer
      // returns no view.
      webkit_policy_decision_use(decision);
      return TRUE;
    case pont::Navigation::Externe:
      // The address goes to the system's opener, and the break then leads to the ignore below, so
      // the view itself stays on its page.
      gtk::ouvrir_externe(adresse);
      break;
    case pont::Navigation::Refusee:
      break;
  }
  webkit_policy_decision_ignore(decision);
  // TRUE ends the signal here; otherwise the default handler would decide as well.
  return TRUE;
}

}  // namespace

// One table entry. The signal handlers carry its raw address as their data, which stays valid when
// the unique_ptr is moved into the table but not after fin_de_fenetre erases it.
struct CoquilleGtk::Fenetre {
  CoquilleGtk* coquille;
  std::string libelle;
  // The three GTK and WebKit pointers below hold no reference of their own: they are usable while
  // the window lives, and the entry goes when it is destroyed.
  GtkWindow* fenetre;
  WebKitWebView* vue;
  WebKitUserContentManager* contenus;
  std::optional<std::pair<int, int>> position;  // last position asked for, physical pixels
};

// Must run on the main thread: the id recorded here is the one later calls take as the main
// thread.
CoquilleGtk::CoquilleGtk(Options options) : options_(std::move(options)), principal_(std::this_thread::get_id()) {}

// Defined here because destroying the table needs the full Fenetre type, which the header only
// declares.
CoquilleGtk::~CoquilleGtk() = default;

// Joins the shared waiting helper to this object's state: GLib's dispatcher, the recorded thread
// id and the stop flag set by arreter. The fallback is built beforehand and passed in, so it needs
// no access to the windows.
template <class R>
R CoquilleGtk::sur_principal(std::function<R()> travail, R si_arretee) {
  return plateforme::sur_principal_attendu<R>(gtk::sur_principal, principal_, arretee_, std::move(travail),
                                              std::move(si_arretee));
}

// The body is variadic because commas inside its braces would otherwise split it into several
// macro arguments. It captures the caller's locals by reference, so they must stay alive while it
// runs, and a return inside it leaves only the lambda.
#define SUR_PRINCIPAL(Type, ...) sur_principal<Type>([&, this]() -> Type __VA_ARGS__, valeur_arretee<Type>())

// Main thread only, as the table has no lock. The pointer is good until the window is destroyed,
// so look it up again rather than keep it. The map's transparent comparison lets a string_view be
// searched without building a string.
CoquilleGtk::Fenetre* CoquilleGtk::trouver(std::string_view libelle) {
  auto it = fenetres_.find(libelle);
  return it == fenetres_.end() ? nullptr : it->second.get();
}

WebKitWebView* CoquilleGtk::vue(std::string_view libelle) {
  auto* f = trouver(libelle);
  return f ? f->vue : nullptr;
}

bool CoquilleGtk::existe(std::string_view libelle) {
  return SUR_PRINCIPAL(bool, { return trouver(libelle) != nullptr; });
}

// The label comes from the entry bound to the signal and the address from the view, so neither
// depends on what the message claims. The message itself goes to the bridge as JSON text.
void CoquilleGtk::message_recu(Fenetre* f, JSCValue* valeur, WebKitScriptMessageReply* reponse) {
  gtk::Texte json(jsc_value_to_json(valeur, 0));
  const char* adresse = webkit_web_view_get_uri(f->vue);
  // Both are held until the answer is given, which may be after this handler returns.
  struct EnAttente {
    // Needed to build the answer's string value later, when the message value that gave access to
    // the context may be gone.
    gtk::Objet<JSCContext> contexte;
    webkit::ReponseScript reponse;
  };
  // Shared because the callback is stored as a copyable function, while the held references must
  // be released once, with its last copy.
  auto attente = std::make_shared<EnAttente>(
      EnAttente{gtk::Objet<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(valeur)))),
                webkit::ReponseScript(webkit_script_message_reply_ref(reponse))});
  pont::traiter_texte(*options_.services, f->libelle, adresse ? adresse : "", json ? json.get() : "",
                      [attente](std::string texte) {
                        // The answer is a JavaScript string. It resolves the promise made by
                        // postMessage in TRANSPORT, which passes it to recevoir with the message's
                        // id.
                        gtk::Objet<JSCValue> v(jsc_value_new_string(attente->contexte.get(), texte.c_str()));
                        webkit_script_message_reply_return_value(attente->reponse.get(), v.get());
                      });
}

// Reached from the "destroy" signal, whether the window was ended by detruire, by its close button
// or by the page. The entry is removed before the callback is called, so the callback already
// finds the label free.
void CoquilleGtk::fin_de_fenetre(Fenetre* f) {
  // This handler's data is the entry about to be freed; left connected, a late message would reach
  // a dead pointer.
  g_signal_handlers_disconnect_by_data(f->contenus, f);
  // Copied because the erase below frees the entry and its own label with it.
  const std::string libelle = f->libelle;
  auto it = fenetres_.find(libelle);
  // The identity test keeps a different window registered under the same label from being erased.
  if (it != fenetres_.end() && it->second.get() == f) fenetres_.erase(it);
  if (options_.fenetre_detruite) options_.fenetre_detruite(libelle);
}

// Builds the window hidden and registers it; montrer or focaliser puts it on screen. The script
// and message handler are installed before the page loads, since the script must run at document
// start. Realizing the window gives it a GDK window while still hidden, so moniteur_de can already
// answer. A label in use is an error and leaves the existing window alone.
Resultat<void> CoquilleGtk::creer(const ReglagesFenetre& r) {
  return SUR_PRINCIPAL(Resultat<void>, {
    if (trouver(r.libelle)) return echec(fmt::format("a window with label `{}` already exists", r.libelle));
    auto f = std::make_unique<Fenetre>();
    f->coquille = this;
    f->libelle = r.libelle;

    const gtk::Objet<WebKitUserContentManager> contenus(webkit_user_content_manager_new());
    f->contenus = contenus.get();  // then held by the view
    const std::string script = pont::script_injecte(r.libelle, TRANSPORT);
    const webkit::ScriptUtilisateur us(webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                              nullptr));
    webkit_user_content_manager_add_script(f->contenus, us.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(f->contenus, pont::NOM_GESTIONNAIRE,
                                                                           nullptr);
    g_signal_connect(f->contenus, "script-message-with-reply-received",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* v, WebKitScriptMessageReply* rep,
                                    gpointer p) -> gboolean {
                       auto* fen = static_cast<Fenetre*>(p);
                       fen->coquille->message_recu(fen, v, rep);
                       // TRUE tells WebKit the message is taken, even when the answer comes later
                       // through the reply held by message_recu.
                       return TRUE;
                     }),
                     f.get());

    const bool automatisee = !options_.fenetre_automatisee.empty() && options_.fenetre_automatisee == r.libelle;
    f->vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", options_.contexte,
                                          "user-content-manager", f->contenus, "is-controlled-by-automation",
                                          automatisee ? TRUE : FALSE, nullptr));
    g_signal_connect(f->vue, "decide-policy", G_CALLBACK(decider), nullptr);
    g_signal_connect(f->vue, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);

    GtkWidget* w = gtk_application_window_new(options_.application);
    f->fenetre = GTK_WINDOW(w);
    // A page's window.close() ends its window, as the close button does.
    g_signal_connect_swapped(f->vue, "close", G_CALLBACK(gtk_widget_destroy), w);
    gtk_window_set_title(f->fenetre, r.titre.c_str());
    gtk_window_set_role(f->fenetre, r.libelle.c_str());  // lets tests and window rules tell the windows apart
    if (r.largeur > 0 && r.hauteur > 0) gtk_window_set_default_size(f->fenetre, r.largeur, r.hauteur);
    if (r.largeur_min > 0 && r.hauteur_min > 0) {
      // Applied only when both minimums are positive, so a single one given alone has no effect.
      GdkGeometry g{};
      g.min_width = r.largeur_min;
      g.min_height = r.hauteur_min;
      gtk_window_set_geometry_hints(f->fenetre, nullptr, &g, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(f->fenetre, r.redimensionnable);
    gtk_window_set_decorated(f->fenetre, r.decoree);
    if (r.centree) gtk_window_set_position(f->fenetre, GTK_WIN_POS_CENTER);
    gtk_window_set_focus_on_map(f->fenetre, r.prend_focus);
    if (!r.prend_focus) gtk_widget_set_can_focus(GTK_WIDGET(f->vue), FALSE);
    if (r.maximisee) gtk_window_maximize(f->fenetre);
    gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(f->vue));
    gtk_widget_show(GTK_WIDGET(f->vue));
    g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                       auto* fen = static_cast<Fenetre*>(p);
                       fen->coquille->fin_de_fenetre(fen);
                     }),
                     f.get());
    gtk_widget_realize(w);

    const std::string adresse = std::string(pages::ORIGINE) + r.page;
    webkit_web_view_load_uri(f->vue, adresse.c_str());
    fenetres_.emplace(r.libelle, std::move(f));
    return {};
  });
}

// Declares f in the surrounding scope and returns from the enclosing lambda when the label is
// unknown. It expands to two statements, so it can't be the body of an unbraced if, and the lambda
// must return a type that accepts echec.
#define FENETRE_OU_ECHEC(f, libelle)                      \
  Fenetre* f = trouver(libelle);                          \
  if (!f) return echec(fenetre_absente(libelle))

// Only the window needs showing, as creer has already shown the view inside it.
Resultat<void> CoquilleGtk::montrer(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    gtk_widget_show(GTK_WIDGET(f->fenetre));
    return {};
  });
}

// Presenting also shows a hidden window and brings back a minimised one, so montrer need not come
// first.
Resultat<void> CoquilleGtk::focaliser(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    gtk_window_present(f->fenetre);
    return {};
  });
}

// Undoes minimising only; a maximised or full-screen state is kept.
Resultat<void> CoquilleGtk::restaurer(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    gtk_window_deiconify(f->fenetre);
    return {};
  });
}

// Reports the state last received from the window system, so it may lag just after maximiser.
Resultat<bool> CoquilleGtk::est_maximisee(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<bool>, {
    FENETRE_OU_ECHEC(f, libelle);
    return static_cast<bool>(gtk_window_is_maximized(f->fenetre));
  });
}

Resultat<void> CoquilleGtk::maximiser(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    gtk_window_maximize(f->fenetre);
    return {};
  });
}

// Uses the position last given to positionner, brought back to GDK's units: with scale 2, a
// request at x = 3840 looks up the monitor at x = 1920. Without such a position, the window
// manager chooses the monitor.
Resultat<void> CoquilleGtk::plein_ecran(std::string_view libelle, bool actif) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    if (!actif) {
      gtk_window_unfullscreen(f->fenetre);
      return {};
    }
    // Full screen on the monitor the window was placed on, not wherever the window manager likes.
    GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(f->fenetre));
    const int e = echelle_de(GTK_WIDGET(f->fenetre));
    GdkMonitor* cible = f->position ? gdk_display_get_monitor_at_point(d, f->position->first / e, f->position->second / e)
                                    : nullptr;
    int indice = -1;
    for (int i = 0; cible && i < gdk_display_get_n_monitors(d); ++i) {
      // GTK wants an index, not a monitor object, so the list is searched for the one found above.
      if (gdk_display_get_monitor(d, i) == cible) indice = i;
    }
    if (indice >= 0) {
      gtk_window_fullscreen_on_monitor(f->fenetre, gtk_window_get_screen(f->fenetre), indice);
    } else {
      gtk_window_fullscreen(f->fenetre);
    }
    return {};
  });
}

// Takes physical pixels, while GTK moves in scaled units, and the integer division drops the
// remainder: x = 101 at scale 2 moves to 50. The undivided value is remembered for plein_ecran.
Resultat<void> CoquilleGtk::positionner(std::string_view libelle, int x, int y) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    const int e = echelle_de(GTK_WIDGET(f->fenetre));
    gtk_window_move(f->fenetre, x / e, y / e);
    f->position = std::pair{x, y};
    return {};
  });
}

Resultat<void> CoquilleGtk::decorations(std::string_view libelle, bool actives) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    gtk_window_set_decorated(f->fenetre, actives);
    return {};
  });
}

// The "destroy" handler runs inside gtk_widget_destroy, so on return the entry is already freed
// and the owner told; f must not be used after that call.
Resultat<void> CoquilleGtk::detruire(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    gtk_widget_destroy(GTK_WIDGET(f->fenetre));
    return {};
  });
}

// Dark when the application preference is set or the theme name ends in "-dark" or ":dark":
// "Adwaita-dark" counts, while plain "Adwaita" depends on the preference.
Resultat<bool> CoquilleGtk::theme_sombre(std::string_view libelle) {
  return SUR_PRINCIPAL(Resultat<bool>, {
    FENETRE_OU_ECHEC(f, libelle);
    GtkSettings* reglages = gtk_widget_get_settings(GTK_WIDGET(f->fenetre));
    if (!reglages) return echec("thème illisible");
    gboolean prefere_sombre = FALSE;
    gchar* nom = nullptr;
    g_object_get(reglages, "gtk-application-prefer-dark-theme", &prefere_sombre, "gtk-theme-name", &nom, nullptr);
    gtk::Texte theme(nom);
    const bool sombre = prefere_sombre || (theme && g_str_has_suffix(theme.get(), "-dark")) ||
                        (theme && g_str_has_suffix(theme.get(), ":dark"));
    return sombre;
  });
}

// GdkRGBA wants each channel from 0 to 1, whereas the CSS rule keeps the colours at 0 to 255 and
// scales alpha alone: an alpha of 51 becomes 0.2.
Resultat<void> CoquilleGtk::fond(std::string_view libelle, Couleur c) {
  return SUR_PRINCIPAL(Resultat<void>, {
    FENETRE_OU_ECHEC(f, libelle);
    const GdkRGBA rgba{c.rouge / 255.0, c.vert / 255.0, c.bleu / 255.0, c.alpha / 255.0};
    webkit_web_view_set_background_color(f->vue, &rgba);
    // The window itself shows before the page paints: same colour, or the theme's grey flashes.
    gtk::Objet<GtkCssProvider> css(gtk_css_provider_new());
    const std::string regle = fmt::format("window {{ background-color: rgba({},{},{},{}); }}", c.rouge, c.vert, c.bleu, c.alpha / 255.0);
    gtk_css_provider_load_from_data(css.get(), regle.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(f->fenetre)), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return {};
  });
}

// Success means only that the script was handed to the view: no completion callback is given, so
// an error raised in the page isn't reported. A missing window also counts as success, unlike in
// the other window methods.
Resultat<void> CoquilleGtk::emettre(std::string_view libelle, std::string_view evenement, const Json& charge) {
  return SUR_PRINCIPAL(Resultat<void>, {
    Fenetre* f = trouver(libelle);
    if (!f) return {};  // nobody to tell
    const std::string script = pont::script_evenement(evenement, charge);
    webkit_web_view_evaluate_javascript(f->vue, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return {};
  });
}

// Follows GDK's monitor order; having no display is an error, whereas a display without monitors
// gives an empty list.
Resultat<std::vector<Moniteur>> CoquilleGtk::moniteurs() {
  return SUR_PRINCIPAL(Resultat<std::vector<Moniteur>>, {
    GdkDisplay* d = gdk_display_get_default();
    if (!d) return echec("no display");
    std::vector<Moniteur> liste;
    for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) liste.push_back(vers_moniteur(gdk_display_get_monitor(d, i)));
    return liste;
  });
}

// Empty when there is no display or when none of its monitors is marked as primary.
std::optional<Moniteur> CoquilleGtk::moniteur_principal() {
  return SUR_PRINCIPAL(std::optional<Moniteur>, {
    GdkDisplay* d = gdk_display_get_default();
    GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
    if (!m) return std::nullopt;
    return vers_moniteur(m);
  });
}

// An unknown label, a window without a GDK window and an undetermined monitor all give the same
// empty answer.
std::optional<Moniteur> CoquilleGtk::moniteur_de(std::string_view libelle) {
  return SUR_PRINCIPAL(std::optional<Moniteur>, {
    Fenetre* f = trouver(libelle);
    if (!f) return std::nullopt;
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(f->fenetre));
    if (!gw) return std::nullopt;
    GdkMonitor* m = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(f->fenetre)), gw);
    if (!m) return std::nullopt;
    return vers_moniteur(m);
  });
}

}  // namespace poste
