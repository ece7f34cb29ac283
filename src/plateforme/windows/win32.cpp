/*
 * Converts text between the program's UTF-8 and the UTF-16 of Windows, and turns error codes into
 * readable messages; the path helpers and message rest on large and etroit.
 */
#include "plateforme/windows/win32.hpp"

namespace poste::plateforme::win32 {

std::wstring large(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call only measures. The length is passed explicitly, so the view need not end in a
  // null and n counts none; etroit works the same way.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring r(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), r.data(), n);
  return r;
}

std::string etroit(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string r(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), r.data(), n, nullptr, nullptr);
  return r;
}

std::filesystem::path chemin(std::string_view utf8) { return std::filesystem::path(large(utf8)); }

std::string texte(const std::filesystem::path& chemin) { return etroit(chemin.native()); }

std::string message(DWORD code) {
  wchar_t* tampon = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  std::wstring texte = n && tampon ? std::wstring(tampon, n) : std::wstring();
  if (tampon) ::LocalFree(tampon);
  // The text is put inside a longer sentence, so its line end and full stop go: on an English
  // system code 5 reads Access is denied (Windows error 5).
  while (!texte.empty() && (texte.back() == L'\n' || texte.back() == L'\r' || texte.back() == L' ' || texte.back() == L'.')) {
    texte.pop_back();
  }
  if (texte.empty()) return "Windows error " + std::to_string(code);
  return etroit(texte) + " (Windows error " + std::to_string(code) + ")";
}

}  // namespace poste::plateforme::win32
