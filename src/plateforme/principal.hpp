// The hop every shell makes: a call from any thread carried to the thread that owns the windows,
// which waits for its answer, or gives up with `si_arretee` once the event loop has ended.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace poste::plateforme {

// `poster` hands a task to the main thread's loop (the shell's own). Thread: any.
template <class R>
R sur_principal_attendu(const std::function<void(std::function<void()>)>& poster, std::thread::id principal,
                        const std::atomic<bool>& arretee, std::function<R()> travail, R si_arretee) {
  if (std::this_thread::get_id() == principal) return travail();
  if (arretee) return si_arretee;
  auto promesse = std::make_shared<std::promise<R>>();
  auto futur = promesse->get_future();
  poster([promesse, travail = std::move(travail)] { promesse->set_value(travail()); });
  // A task posted as the loop ends is never run: the flag, not the task, ends the wait then.
  while (futur.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (arretee) return si_arretee;
  }
  return futur.get();
}

}  // namespace poste::plateforme
