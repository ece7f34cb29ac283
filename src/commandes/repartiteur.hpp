// Dispatch of one call from a window: match the name, check the window's permission set, convert
// the arguments, then run the body on its thread and answer with its value or its French
// sentence. Every call gets exactly one answer, whatever happens (unknown name, refusal, bad
// argument, failing or throwing body).
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "commandes/table.hpp"

namespace poste {

// Where bodies run. `principal` posts to the main thread; poste-commande and tests run inline.
class Executeurs {
 public:
  using Tache = std::function<void()>;
  Executeurs(std::function<void(Tache)> principal, std::size_t fils_async, std::size_t fils_bloquants);
  ~Executeurs();
  void lancer(Fil fil, Tache tache);

 private:
  struct Pools;
  std::function<void(Tache)> principal_;
  std::unique_ptr<Pools> pools_;
};

class Repartiteur {
 public:
  using Repondre = std::function<void(Reponse)>;

  Repartiteur(Contexte& contexte, Executeurs& executeurs) : contexte_(contexte), executeurs_(executeurs) {}

  // Thread: any. `repondre` is called once, on the thread the body ran on (or at once on the
  // calling thread for a refusal); the shell hands it back to its main loop.
  void appeler(std::string_view fenetre, std::string_view commande, Json arguments, Repondre repondre);

  // Blocks until the answer (poste-commande, tests). Never call it from the main thread of a shell.
  Reponse appeler_et_attendre(std::string_view fenetre, std::string_view commande, Json arguments);

  // The same checks and body on the calling thread, without the hand-over to the command's thread:
  // what a benchmark measures as the command's own cost.
  Reponse executer_ici(std::string_view fenetre, std::string_view commande, const Json& arguments);

 private:
  Contexte& contexte_;
  Executeurs& executeurs_;
};

// A call let through: its command and the typed values of its record arguments.
struct CommandeAutorisee {
  const Commande* commande;
  ValeursConverties convertis;
};

// The refusals of the shell itself, in English (they never come from the station's own code).
Resultat<CommandeAutorisee> autoriser(std::string_view fenetre, std::string_view commande, const Json& arguments);

}  // namespace poste
