/*
 * Runs commands by name for a window. autoriser finds the command, checks the window's permission
 * and converts the arguments; executer_corps then runs the body and turns exceptions into errors.
 * appeler does this on the thread kind the command declares, appeler_et_attendre blocks for the
 * result, and executer_ici stays on the caller's thread.
 */
#include "commandes/repartiteur.hpp"

#include <future>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <fmt/format.h>

#include "base/base.hpp"
#include "commandes/permissions.hpp"

namespace poste {

struct Executeurs::Pools {
  asio::thread_pool async;
  asio::thread_pool bloquant;
  Pools(std::size_t a, std::size_t b) : async(a), bloquant(b) {}
};

Executeurs::Executeurs(std::function<void(Tache)> principal, std::size_t fils_async, std::size_t fils_bloquants)
    : principal_(std::move(principal)), pools_(std::make_unique<Pools>(fils_async, fils_bloquants)) {}

// join() lets the tasks already posted finish. They hold a reference to the dispatcher's context,
// which must therefore live until both joins return.
Executeurs::~Executeurs() {
  pools_->async.join();
  pools_->bloquant.join();
}

void Executeurs::lancer(Fil fil, Tache tache) {
  switch (fil) {
    case Fil::Principal: principal_(std::move(tache)); return;
    case Fil::Async: asio::post(pools_->async, std::move(tache)); return;
    case Fil::Bloquant: asio::post(pools_->bloquant, std::move(tache)); return;
  }
}

namespace {

Reponse executer_corps(const Commande& commande, Contexte& contexte, const Json& arguments,
                       ValeursConverties convertis) {
  // An exception leaving a pool task would end the process, and the caller would never get its
  // answer. Accessor errors from Arguments are caught here too.
  try {
    return commande.corps(contexte, Arguments(arguments, std::move(convertis)));
  } catch (const std::exception& e) {
    return echec(message_erreur_interne(e.what()));
  } catch (...) {
    return echec(message_erreur_interne("exception inconnue"));
  }
}

}  // namespace

Resultat<CommandeAutorisee> autoriser(std::string_view fenetre, std::string_view nom, const Json& arguments) {
  const Commande* commande = trouver_commande(nom);
  if (!commande) return echec(fmt::format("command {} not found", nom));
  // The permission is checked before any argument is read, so a refused window gets no detail
  // about its arguments.
  if (!commande_permise(fenetre, nom)) {
    return echec(fmt::format("command {} not allowed on window `{}`", nom, fenetre));
  }
  if (!arguments.is_object()) {
    return echec(fmt::format("invalid args for command `{}`: expected a JSON object of named arguments", nom));
  }
  auto convertis = convertir_arguments(nom, commande->arguments, arguments);
  if (!convertis) return std::unexpected(convertis.error());
  return CommandeAutorisee{commande, std::move(*convertis)};
}

void Repartiteur::appeler(std::string_view fenetre, std::string_view nom, Json arguments, Repondre repondre) {
  if (arguments.is_null()) arguments = Json::object();
  auto autorisee = autoriser(fenetre, nom, arguments);
  if (!autorisee) {
    // A refusal is answered on the calling thread, before appeler returns.
    repondre(std::unexpected(autorisee.error()));
    return;
  }
  const Commande* c = autorisee->commande;
  // The task owns the JSON because Arguments only refers to it and the body may run after this
  // function returns. The command is held by pointer, so its table must outlive the task.
  executeurs_.lancer(c->fil, [c, &contexte = contexte_, arguments = std::move(arguments),
                              convertis = std::move(autorisee->convertis), repondre = std::move(repondre)]() mutable {
    repondre(executer_corps(*c, contexte, arguments, std::move(convertis)));
  });
}

// Must not be called on the thread that has to run the command, or the wait may never end. The
// promise is shared because std::function needs a copyable callback.
Reponse Repartiteur::appeler_et_attendre(std::string_view fenetre, std::string_view commande, Json arguments) {
  auto promesse = std::make_shared<std::promise<Reponse>>();
  auto futur = promesse->get_future();
  appeler(fenetre, commande, std::move(arguments), [promesse](Reponse r) { promesse->set_value(std::move(r)); });
  return futur.get();
}

// Ignores the thread the command declares. Unlike appeler, it does not turn null arguments into an
// empty object, so autoriser refuses them.
Reponse Repartiteur::executer_ici(std::string_view fenetre, std::string_view commande, const Json& arguments) {
  auto autorisee = autoriser(fenetre, commande, arguments);
  if (!autorisee) return std::unexpected(autorisee.error());
  return executer_corps(*autorisee->commande, contexte_, arguments, std::move(autorisee->convertis));
}

}  // namespace poste
