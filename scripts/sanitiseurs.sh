#!/usr/bin/env bash
# The station's unit tests and fuzzing targets (ctest label "unitaire") built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, the targets with libFuzzer, in
# build-sanitiseurs/. Only the station's code is built: no shell, no interface. CI runs it after the
# tests; any report stops the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/paquets.sh --tests

DRAPEAUX="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# libstdc++ 12 offers std::expected only to a compiler that announces C++20 concepts in full;
# clang 16 has what <expected> needs (conditionally trivial special members) without announcing it.
CONCEPTS="-U__cpp_concepts -D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined"
cmake -S . -B build-sanitiseurs -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_C_FLAGS="$DRAPEAUX" -DCMAKE_CXX_FLAGS="$DRAPEAUX -fsanitize=fuzzer-no-link $CONCEPTS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

cibles=(poste-commande)
for f in tests/*_test.cpp tests/fuzz/*_fuzz.cpp; do
  nom=$(basename "$f" .cpp)
  case "$nom" in *_fuzz) nom="fuzz_${nom%_fuzz}" ;; esac
  cibles+=("$nom")
done
cmake --build build-sanitiseurs -j"$(nproc)" --target "${cibles[@]}"

export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitiseurs -L unitaire --output-on-failure -j2 --timeout 900 "$@"
