// The stand-in hosted service for end-to-end tests of the real station: started with the demo shop
// on the loopback address the station's build was made for, as the run command starts it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "commun.hpp"

namespace essai {

// The port of the build's service address (QUILLMARK_POSTE_SERVICE_URL) when it is a loopback
// address, which the stand-in can serve; none otherwise.
std::optional<int> port_service_de_la_construction();

class ServiceEssai {
 public:
  // Starts the stand-in on 127.0.0.1:`port`; throws when the port is taken or it does not answer.
  explicit ServiceEssai(int port);
  ~ServiceEssai();  // stops it if it still runs
  ServiceEssai(const ServiceEssai&) = delete;
  ServiceEssai& operator=(const ServiceEssai&) = delete;

  // A call to its test switches and readings under /__essai/ (faults, recorded stations…); answers
  // the JSON body, throws on a refusal.
  poste::Json admin(const std::string& methode, const std::string& chemin, const poste::Json& corps = nullptr);
  // Stops it and waits until the port no longer answers.
  void arreter();
  std::string journal() const;

 private:
  int port_;
  int pid_ = -1;
  std::filesystem::path journal_;
};

// Whether a process runs `executable` (compared by its resolved path).
bool processus_en_cours(const std::filesystem::path& executable);

}  // namespace essai
