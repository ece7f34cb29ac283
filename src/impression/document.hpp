// The printable ticket as it travels in command arguments: a list of lines (blocs) and two flags.
//
//   Document = {"blocs": [Bloc…], "couper": bool, "ouvrirTiroir": bool}   every key required, no other
//   Bloc     = {"type": "texte", "texte": "…", "alignement"?: "gauche"|"centre"|"droite"|null,
//               "gras"?: bool|null, "double"?: bool|null}                  no other key
//            | {"type": "separateur", …} | {"type": "saut", …}          other keys ignored
//
// A document must also pass valider_document (bloc count, line length) before the print settings
// are read and before any printer is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commandes/arguments.hpp"
#include "commun.hpp"

namespace poste {

inline constexpr const char* MSG_DOCUMENT_TROP_LONG = "Document d'impression trop long.";
inline constexpr const char* MSG_LIGNE_TROP_LONGUE = "Ligne d'impression trop longue.";
inline constexpr std::size_t MAX_BLOCS = 600;
inline constexpr std::size_t MAX_CARACTERES_LIGNE = 256;

// The value is the ESC/POS alignment argument.
enum class Alignement : std::uint8_t { Gauche = 0, Centre = 1, Droite = 2 };

struct Texte {
  std::string texte;
  std::optional<Alignement> alignement;  // absent or null: left
  std::optional<bool> gras;
  std::optional<bool> double_taille;
};
struct Separateur {};
struct Saut {};

using Bloc = std::variant<Texte, Separateur, Saut>;

struct Document {
  std::vector<Bloc> blocs;
  bool couper = false;
  bool ouvrir_tiroir = false;
};

// Strict reading; the error is the English detail naming the key (and the bloc).
Resultat<Document> lire_document_json(const Json& valeur);

// The bloc count first, then each Texte in order (characters are Unicode scalar values).
Resultat<void> valider_document(const Document& document);

namespace types {
extern const TypeArgument document;  // Document
}

}  // namespace poste
