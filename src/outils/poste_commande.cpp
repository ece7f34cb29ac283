// poste-commande: runs one station command against the station's data folder, through the same
// table, permission check and argument conversion as the windows, for tests, benchmarks and
// support.
//
//   poste-commande [--fenetre LABEL] [--journal] COMMANDE [ARGUMENTS_JSON | -]
//   poste-commande [--fenetre LABEL] [--journal] --flux
//   poste-commande --table
//
// Prints the JSON answer on standard output and exits 0, or the failure text alone on standard
// error and exits 1. Usage errors exit 2. "-" reads the arguments from standard input. --journal
// shows the station's log lines on standard error too.
//
// --flux keeps one station open and runs one command per line of standard input,
// {"commande": NAME, "arguments": {...}}, answering each with one line, {"ok": VALUE} or
// {"erreur": TEXT}, in order, until the input ends: a page's bridge for a till driven outside its
// window (the replay benchmark and crash campaign), with the station's start-up done once.
//
// --table prints the commands' names and arguments as the pages see them, without opening the
// station (tests/donnees/commandes.json is that output).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "commandes/message.hpp"
#include "commandes/repartiteur.hpp"
#include "commandes/table.hpp"
#include "plateforme/console.hpp"
#include "station/journal.hpp"
#include "station/preparation.hpp"

namespace {

constexpr const char* USAGE =
    "usage : poste-commande [--fenetre LIBELLE] [--journal] COMMANDE [ARGUMENTS_JSON | -]\n"
    "        poste-commande [--fenetre LIBELLE] [--journal] --flux\n";

int erreur_usage(const std::string& texte) {
  std::cerr << texte << '\n' << USAGE;
  return 2;
}

// One answer line per request line; a line that is not a request answers its error and the
// stream goes on.
int flux(poste::Repartiteur& repartiteur, const std::string& fenetre) {
  for (std::string ligne; std::getline(std::cin, ligne);) {
    if (ligne.empty()) continue;
    poste::Json reponse;
    auto requete = poste::lire_message(ligne);
    if (!requete) {
      reponse = {{"erreur", requete.error()}};
    } else if (!requete->is_object() || !requete->contains("commande") || !(*requete)["commande"].is_string()) {
      reponse = {{"erreur", "Requête refusée : objet {\"commande\", \"arguments\"} attendu."}};
    } else {
      poste::Json arguments = requete->value("arguments", poste::Json::object());
      auto r = repartiteur.appeler_et_attendre(fenetre, (*requete)["commande"].get<std::string>(), std::move(arguments));
      reponse = r ? poste::Json{{"ok", std::move(*r)}} : poste::Json{{"erreur", r.error()}};
    }
    std::cout << reponse.dump() << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  poste::plateforme::flux_standard_binaires();
  const std::vector<std::string> args = poste::plateforme::arguments_programme(argc, argv);
  if (args.size() == 1 && args[0] == "--table") {
    std::cout << poste::table_en_json().dump(2) << '\n';
    return 0;
  }
  std::string fenetre = "main";
  bool journal_visible = false;
  std::size_t i = 0;
  for (bool option = true; option && i < args.size();) {
    if (args[i] == "--fenetre") {
      if (i + 1 >= args.size()) return erreur_usage("--fenetre attend un libellé de fenêtre.");
      fenetre = args[i + 1];
      i += 2;
    } else if (args[i] == "--journal") {
      journal_visible = true;
      ++i;
    } else {
      option = false;
    }
  }
  if (i >= args.size()) return erreur_usage("commande manquante.");
  const bool en_flux = args[i] == "--flux";
  if (en_flux && i + 1 < args.size()) return erreur_usage("--flux ne prend pas d'argument.");
  const std::string commande = args[i++];
  std::string texte = "{}";
  if (i < args.size()) texte = args[i++];
  if (i < args.size()) return erreur_usage("trop d'arguments.");
  if (texte == "-") texte.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());

  auto arguments = poste::lire_message(en_flux ? "{}" : texte);
  if (!arguments && arguments.error() == poste::MSG_MESSAGE_ILLISIBLE) {
    return erreur_usage("ARGUMENTS_JSON n'est pas un JSON valide.");
  }
  if (!arguments) {
    std::cerr << arguments.error() << '\n';
    return 1;
  }

  // Standard error carries the failure sentence alone, for scripts; --journal adds the log lines
  // there. Never the station's log file: it keeps a single writer, the station itself, so that its
  // rotation counts every byte and never races another process.
  poste::journal::installer_journal(journal_visible ? poste::journal::Sortie::ErreurStandard
                                                    : poste::journal::Sortie::Aucune);
  auto preparation = poste::preparer_poste();
  if (!preparation) {
    std::cerr << "échec du démarrage du poste Quillmark : " << preparation.error() << '\n';
    return 1;
  }
  poste::Contexte contexte{*preparation->base, preparation->dossier_donnees, preparation->dossier_coffre,
                           preparation->dossier_local, nullptr};
  poste::Executeurs executeurs([](poste::Executeurs::Tache t) { t(); }, 2, 2);
  poste::Repartiteur repartiteur(contexte, executeurs);
  if (en_flux) return flux(repartiteur, fenetre);

  auto reponse = repartiteur.appeler_et_attendre(fenetre, commande, std::move(*arguments));
  if (!reponse) {
    std::cerr << reponse.error() << '\n';
    return 1;
  }
  std::cout << reponse->dump() << '\n';
  return 0;
}
