// What the Windows back end's files share: the Win32 headers in one order, UTF-8 ⇄ UTF-16
// conversions, the system's error text and handles closed on scope exit.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste::plateforme::win32 {

// UTF-16 from UTF-8 (invalid sequences become U+FFFD, never the ANSI code page).
std::wstring large(std::string_view utf8);
// UTF-8 from UTF-16.
std::string etroit(std::wstring_view utf16);

// A path from its UTF-8 text, and its UTF-8 text: std::filesystem reads a narrow string in the
// ANSI code page here.
std::filesystem::path chemin(std::string_view utf8);
std::string texte(const std::filesystem::path& chemin);

// The system's text for an error code, without its line end.
std::string message(DWORD code);
inline std::unexpected<std::string> echec_systeme(DWORD code = ::GetLastError()) { return echec(message(code)); }

// A kernel object handle, closed once.
class Poignee {
 public:
  Poignee() = default;
  explicit Poignee(HANDLE h) : h_(h) {}
  ~Poignee() { fermer(); }
  Poignee(Poignee&& autre) noexcept : h_(std::exchange(autre.h_, INVALID_HANDLE_VALUE)) {}
  Poignee& operator=(Poignee&& autre) noexcept {
    if (this != &autre) {
      fermer();
      h_ = std::exchange(autre.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  HANDLE get() const { return h_; }
  bool valide() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  // Closes now; false when the close itself failed.
  bool fermer() {
    const bool ok = !valide() || ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace poste::plateforme::win32
