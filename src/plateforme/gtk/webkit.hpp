// One RAII alias per WebKitGTK handle the shell holds that is not a GObject (those use gtk::Objet).
#pragma once

#include <memory>

#include <webkit2/webkit2.h>

#include "plateforme/gtk/gtk.hpp"

namespace poste::webkit {

using ScriptUtilisateur = std::unique_ptr<WebKitUserScript, gtk::Liberer<webkit_user_script_unref>>;
using ReponseScript = std::unique_ptr<WebKitScriptMessageReply, gtk::Liberer<webkit_script_message_reply_unref>>;
using InfoApplication = std::unique_ptr<WebKitApplicationInfo, gtk::Liberer<webkit_application_info_unref>>;

}  // namespace poste::webkit
