// One station per user session: a named mutex says a station runs; a later launch hands its
// quillmark: links to the running one's message window (WM_COPYDATA) and exits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "commun.hpp"
#include "plateforme/webview2/com.hpp"

namespace poste::webview2 {

inline constexpr const wchar_t* CLASSE_MESSAGES = L"quillmark.poste.messages";
// WM_COPYDATA's tag for a later launch's links (a JSON array of texts).
inline constexpr ULONG_PTR COPIE_LIENS = 0x51504C4E;

// The mutex when this process is the first; nullopt when a station already runs.
Resultat<std::optional<Mutex>> premiere_instance();

// Hands the links to the running station; fails when its message window never appears.
Resultat<void> transmettre(const std::vector<std::string>& liens);

// The links of a WM_COPYDATA a later launch sent; nullopt for anything else.
std::optional<std::vector<std::string>> liens_recus(const COPYDATASTRUCT& copie);

// This process's quillmark: arguments, read as UTF-16 (main's argv is in the ANSI code page).
std::vector<std::string> liens_de_la_ligne();

}  // namespace poste::webview2
