// What the WebView2 shell's application is made of, for its tests: the run with a given engine
// (the system's loader, or doubles), the runtime check and the system services.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <windows.h>

#include "plateforme/application.hpp"
#include "plateforme/webview2/moteur.hpp"

namespace poste::webview2 {

// What the cashier reads when the engine is missing: what to install, and where.
inline constexpr const char* MSG_SANS_RUNTIME =
    "Le poste Quillmark a besoin de Microsoft Edge WebView2 Runtime : installez-le depuis "
    "https://go.microsoft.com/fwlink/p/?LinkId=2124703 puis relancez le poste.";

// executer_coquille with `moteur` as the engine.
int executer(CrochetsStation crochets, std::unique_ptr<Moteur> moteur);

// True when the engine is there; else logs why, tells the cashier MSG_SANS_RUNTIME and answers false.
bool runtime_present(Moteur& moteur);

// Runs `tache` on the thread of the message window `cible`. Thread: any.
void poster(HWND cible, std::function<void()> tache);

// Hands the address to the system's program for it (ShellExecuteW); a failure is logged.
void ouvrir_externe(const std::string& url);

// Starts this program again with its command line.
Resultat<void> relancer();

}  // namespace poste::webview2
