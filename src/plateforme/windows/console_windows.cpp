#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "plateforme/console.hpp"
#include "plateforme/windows/win32.hpp"

namespace poste::plateforme {

std::vector<std::string> arguments_programme(int, char**) {
  // main's argv is in the ANSI code page; the UTF-16 command line is the real one.
  int n = 0;
  wchar_t** large = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  std::vector<std::string> r;
  for (int i = 1; large && i < n; ++i) r.push_back(win32::etroit(large[i]));
  if (large) ::LocalFree(large);
  return r;
}

void flux_standard_binaires() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace poste::plateforme
