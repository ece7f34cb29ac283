#!/usr/bin/env bash
# The station's core and poste-commande cross-built for Windows (mingw-w64), run under Wine.
#
#   bash scripts/windows.sh           install what is missing, build build-windows/
#   bash scripts/windows.sh --tests   run the unit tests and the command suite under Wine
#
# Dependencies come from Debian's registry: the toolchain and Wine as packages, SQLite, utf8proc
# and libsodium from their source packages, built once into build-windows/deps/. The WebView2 SDK
# comes from NuGet, restored by the .NET SDK's client into build-windows/nuget/ (never copied).
set -euo pipefail
cd "$(dirname "$0")/.."
racine=$PWD
sortie=$racine/build-windows
deps=$sortie/deps
export DEBIAN_FRONTEND=noninteractive

sudo_si_besoin() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

paquets=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine cmake ninja-build dpkg-dev
         autoconf automake libtool make googletest nlohmann-json3-dev libfmt-dev libspdlog-dev
         libasio-dev cups cups-client cups-bsd tcl  # tcl: SQLite's amalgamation is made by tclsh
         brotli nodejs                              # the interface's pages, built and compressed
         nsis minisign                              # the per-user installer, the update test's signatures
         xvfb xauth xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-utils openbox
         dbus dbus-x11)                             # the shell's windows on a two-monitor desktop

installer() {
  local manquants=()
  for p in "${paquets[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
  done
  # npm ships inside nodejs on NodeSource builds and apart on Debian's own.
  command -v npm >/dev/null 2>&1 || manquants+=(npm)
  if ! grep -rqsE '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -rqsE '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # The same mirror and suites as the binary packages, for their sources (deb822 or one-line form).
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        sudo_si_besoin tee /etc/apt/sources.list.d/quillmark-sources.sources >/dev/null
    else
      sed -n -e 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list |
        sudo_si_besoin tee /etc/apt/sources.list.d/quillmark-sources.list >/dev/null
    fi
    manquants+=(.maj)
  fi
  if [ ${#manquants[@]} -gt 0 ]; then
    sudo_si_besoin apt-get update -qq
    local vrais=()
    for p in "${manquants[@]}"; do [ "$p" = .maj ] || vrais+=("$p"); done
    [ ${#vrais[@]} -eq 0 ] || sudo_si_besoin apt-get install -y -qq --no-install-recommends "${vrais[@]}"
  fi
  bash "$racine/scripts/node.sh"  # the interface's build wants a newer Node.js than Debian 12's
}

# One source package, unpacked once into deps/sources/.
source_debian() {
  local paquet=$1
  local dossier
  dossier=$(find "$deps/sources" -maxdepth 1 -type d -name "$paquet-*" 2>/dev/null | head -1)
  if [ -z "$dossier" ]; then
    mkdir -p "$deps/sources"
    # The sources' index may never have been read on this machine: once more after an update.
    (cd "$deps/sources" && apt-get source -qq "$paquet" >/dev/null 2>&1) ||
      { sudo_si_besoin apt-get update -qq >&2 && (cd "$deps/sources" && apt-get source -qq "$paquet" >&2); }
    dossier=$(find "$deps/sources" -maxdepth 1 -type d -name "$paquet-*" | head -1)
  fi
  [ -n "$dossier" ] || { echo "source Debian de $paquet introuvable" >&2; return 1; }
  echo "$dossier"
}

hote=x86_64-w64-mingw32
cc=$hote-gcc-posix
cxx=$hote-g++-posix

construire_dependances() {
  mkdir -p "$deps/lib" "$deps/include" "$deps/entetes"
  if [ ! -f "$deps/lib/libsqlite3.a" ]; then
    local s; s=$(source_debian sqlite3)
    local b=$deps/construction/sqlite3; mkdir -p "$b"
    (cd "$b" && { [ -f sqlite3.c ] || { "$s/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null; }; })
    (cd "$b" && $cc -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -c sqlite3.c -o sqlite3.o && $hote-ar rcs "$deps/lib/libsqlite3.a" sqlite3.o)
    cp "$b/sqlite3.h" "$deps/include/"
  fi
  if [ ! -f "$deps/lib/libutf8proc.a" ]; then
    local s; s=$(source_debian utf8proc)
    $cc -O2 -DUTF8PROC_STATIC -c "$s/utf8proc.c" -o "$deps/construction-utf8proc.o"
    $hote-ar rcs "$deps/lib/libutf8proc.a" "$deps/construction-utf8proc.o"
    cp "$s/utf8proc.h" "$deps/include/"
  fi
  if [ ! -f "$deps/lib/libsodium.a" ]; then
    local s; s=$(source_debian libsodium)
    local b=$deps/construction/libsodium; mkdir -p "$b"
    (cd "$s" && [ -x configure ] || ./autogen.sh -s >/dev/null 2>&1)
    (cd "$b" && "$s/configure" --host=$hote --disable-shared --enable-static --enable-minimal \
        --prefix="$deps/sodium" CC=$cc >/dev/null && make -s -j2 >/dev/null && make -s install >/dev/null)
    cp "$deps/sodium/lib/libsodium.a" "$deps/lib/"
    cp -r "$deps/sodium/include/." "$deps/include/"
  fi
  if [ ! -f "$deps/lib/libbrotlidec.a" ]; then
    local s; s=$(source_debian brotli)
    local b=$deps/construction/brotli; mkdir -p "$b"
    for f in "$s"/c/common/*.c "$s"/c/dec/*.c; do
      $cc -O2 -I"$s/c/include" -c "$f" -o "$b/$(basename "$(dirname "$f")")-$(basename "$f" .c).o"
    done
    $hote-ar rcs "$deps/lib/libbrotlidec.a" "$b"/*.o
    cp -r "$s/c/include/brotli" "$deps/include/"
  fi
  if [ ! -f "$deps/lib/libgtest.a" ]; then
    local b=$deps/construction/googletest
    cmake -S /usr/src/googletest -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/windows/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$b" >/dev/null
    cmake --install "$b" >/dev/null
  fi
  # Header-only libraries of the Linux packages, alone in a folder.
  for e in nlohmann fmt spdlog asio asio.hpp; do
    [ -e "$deps/entetes/$e" ] || ln -s "/usr/include/$e" "$deps/entetes/$e"
  done
}

# The WebView2 SDK at the version cmake/windows/webview2/webview2.proj pins; prints its native folder.
restaurer_webview2() {
  local projet=$racine/cmake/windows/webview2/webview2.proj
  local version
  version=$(sed -n 's/.*Include="Microsoft.Web.WebView2" Version="\[\([0-9.]*\)\]".*/\1/p' "$projet")
  local natif=$sortie/nuget/microsoft.web.webview2/$version/build/native
  if [ ! -f "$natif/include/WebView2.h" ] || [ ! -f "$natif/x64/WebView2Loader.dll" ]; then
    command -v dotnet >/dev/null || {
      echo "dotnet introuvable : installer le SDK .NET (paquet dotnet-sdk-8.0 ou plus récent, https://dotnet.microsoft.com/download)," \
           "dont le client NuGet restaure le SDK WebView2 $version" >&2
      return 1
    }
    mkdir -p "$sortie/webview2"
    cp "$projet" "$sortie/webview2/"
    DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
      dotnet restore "$sortie/webview2/webview2.proj" --packages "$sortie/nuget" >&2
  fi
  [ -f "$natif/include/WebView2.h" ] || { echo "SDK WebView2 $version absent de $natif après la restauration" >&2; return 1; }
  echo "$natif"
}

construire() {
  local webview2; webview2=$(restaurer_webview2)
  local lanceur=()
  command -v ccache >/dev/null && lanceur=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$racine/cmake/windows" -B "$sortie" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/windows/mingw-w64.cmake" -DPOSTE_DEPS_WINDOWS="$deps" \
    -DPOSTE_WEBVIEW2_SDK="$webview2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON "${lanceur[@]}" >/dev/null
  nice cmake --build "$sortie" -j "$(nproc)"
}

if [ "${1:-}" = --tests ]; then
  [ -f "$sortie/poste-commande.exe" ] || { echo "build-windows/ manque : lancer d'abord bash scripts/windows.sh" >&2; exit 1; }
  exec bash "$racine/tests/windows/executer.sh" "$sortie"
fi
installer
construire_dependances
construire
