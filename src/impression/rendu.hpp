// ESC/POS rendering of a Document for a thermal receipt printer: initialise, select code page 858,
// pulse the drawer when asked, one styled line per Texte bloc, separators of the roll's width,
// then feed and cut. The renderer never wraps, truncates or pads a line.
//
// Threads: any; pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "impression/document.hpp"

namespace poste {

// ESC p 0 25 250: drawer connector pin 2, 50 ms on, 500 ms off.
inline constexpr std::string_view IMPULSION_TIROIR{"\x1b\x70\x00\x19\xfa", 5};

inline std::string impulsion_tiroir() { return std::string(IMPULSION_TIROIR); }

// 32 columns on a 58 mm roll, 48 on any other (80 mm).
inline unsigned colonnes_pour(std::uint8_t largeur) { return largeur == 58 ? 32 : 48; }

std::string rendre_document(const Document& document, unsigned colonnes);

}  // namespace poste
