// UUID text: the form of the hosted service's user and workspace identifiers, and of the station's
// own identifier. 36 bytes, `-` at 8, 13, 18 and 23, hexadecimal digits elsewhere (version and
// variant digits are not checked).
//
// Threads: any (pure functions).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace poste {

// Hexadecimal digits in either case.
bool est_uuid(std::string_view texte);
// Lower-case hexadecimal digits only: the form the station writes and keeps.
bool est_uuid_minuscule(std::string_view texte);

// Version-4 UUID text from 16 random bytes (version and variant bits set here).
std::string uuid_v4(std::array<unsigned char, 16> octets);

}  // namespace poste
