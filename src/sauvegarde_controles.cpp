/*
 * Checks a print settings record and rebuilds it, key by key, as compact JSON.
 * reglages_impression_stockes works in two passes: the first copies the fields into a new object
 * and answers illisible on a wrong key or type; the second checks the values and refuses with a
 * sentence. A record that fails both ways is therefore reported as illisible. Nothing is saved
 * here; the caller gets the text.
 */
#include "sauvegarde_controles.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace poste::controles {

namespace {

constexpr std::size_t ROUTES_MAX = 64;
constexpr std::size_t TAILLE_MAX_ZONE = 64;
constexpr std::size_t CARACTERES_MAX_IMPRIMANTE = 256;

bool hexadecimal(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Code points of valid UTF-8 text (what the JSON reader hands over).
std::vector<char32_t> points_de_code(std::string_view t) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < t.size();) {
    const auto b = static_cast<unsigned char>(t[i]);
    // The first byte gives the length and the leading bits, and each following byte adds six: C3
    // A9 gives 3, then 3 * 64 + 0x29 = 0xE9. The text must already be valid UTF-8, since the
    // length is taken from the first byte alone.
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t p = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + k < t.size(); ++k) p = (p << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
    points.push_back(p);
    i += static_cast<std::size_t>(n);
  }
  return points;
}

bool espace_unicode(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool nom_imprimante_valide(std::string_view nom) {
  const auto points = points_de_code(nom);
  // Counts characters, not bytes: 256 accented letters taking 512 bytes still pass.
  if (points.size() > CARACTERES_MAX_IMPRIMANTE) return false;
  // all_of holds on an empty range, so this also refuses the empty name.
  if (std::ranges::all_of(points, espace_unicode)) return false;
  return std::ranges::none_of(points, [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

bool zone_valide(std::string_view z) {
  return !z.empty() && z.size() <= TAILLE_MAX_ZONE && std::ranges::all_of(z, [](char c) { return hexadecimal(c) || c == '-'; });
}

bool seulement(const Json& objet, std::initializer_list<std::string_view> cles) {
  for (const auto& [cle, _] : objet.items()) {
    if (std::ranges::find(cles, std::string_view(cle)) == cles.end()) return false;
  }
  return true;
}

// Absent or null is a null printer; anything else must be a string.
std::optional<Json> imprimante_de(const Json& objet) {
  const auto it = objet.find("imprimante");
  if (it == objet.end() || it->is_null()) return Json(nullptr);
  // nullopt says wrong type, which the callers turn into illisible; it is distinct from the null
  // Json that says no printer.
  if (!it->is_string()) return std::nullopt;
  return *it;
}

}  // namespace

std::expected<std::string, ReglagesRefuses> reglages_impression_stockes(const Json& r) {
  const auto illisible = std::unexpected(ReglagesRefuses{true, {}});
  const auto refus = [](std::string m) { return std::unexpected(ReglagesRefuses{false, std::move(m)}); };
  if (!r.is_object()) return illisible;
  if (!seulement(r, {"imprimante", "largeur", "couper", "impressionAuto", "tiroirEspeces", "bonsAuto", "routesBons"})) {
    return illisible;
  }
  const auto imprimante = imprimante_de(r);
  if (!imprimante) return illisible;
  const auto largeur = r.find("largeur");
  // 0 to 255 is what the record can hold, 58 and 80 what is accepted: 300 is illisible here, while
  // 70 is refused with a sentence below.
  if (largeur == r.end() || !largeur->is_number_integer() || largeur->get<std::int64_t>() < 0 ||
      largeur->get<std::int64_t>() > 255) {
    return illisible;
  }
  Json stocke = Json::object();
  stocke["imprimante"] = *imprimante;
  stocke["largeur"] = largeur->get<std::int64_t>();
  for (const char* drapeau : {"couper", "impressionAuto", "tiroirEspeces"}) {
    const auto it = r.find(drapeau);
    if (it == r.end() || !it->is_boolean()) return illisible;
    stocke[drapeau] = it->get<bool>();
  }
  // bonsAuto and routesBons may be absent, and then give false and an empty array, but a null in
  // either is illisible.
  const auto bons_auto = r.find("bonsAuto");
  if (bons_auto != r.end() && !bons_auto->is_boolean()) return illisible;
  stocke["bonsAuto"] = bons_auto != r.end() && bons_auto->get<bool>();
  Json routes = Json::array();
  if (const auto it = r.find("routesBons"); it != r.end()) {
    if (!it->is_array()) return illisible;
    for (const auto& route : *it) {
      if (!route.is_object() || !seulement(route, {"zoneId", "imprimante"})) return illisible;
      const auto zone = route.find("zoneId");
      const auto imprimante_route = imprimante_de(route);
      if (zone == route.end() || !zone->is_string() || !imprimante_route) return illisible;
      // A route without a printer is stored with an explicit null, so the stored form has both
      // keys.
      routes.push_back(Json{{"zoneId", *zone}, {"imprimante", *imprimante_route}});
    }
  }
  stocke["routesBons"] = routes;

  const auto l = stocke["largeur"].get<std::int64_t>();
  if (l != 58 && l != 80) return refus("Largeur de rouleau inconnue : 58 ou 80 mm.");
  if (imprimante->is_string() && !nom_imprimante_valide(imprimante->get_ref<const std::string&>())) {
    return refus("Nom d'imprimante invalide.");
  }
  if (routes.size() > ROUTES_MAX) return refus("Trop de zones routées.");
  std::set<std::string> zones;
  for (const auto& route : routes) {
    const auto& zone = route["zoneId"].get_ref<const std::string&>();
    if (!zone_valide(zone)) return refus("Zone de préparation invalide.");
    // insert tells whether the zone was new, so a second route for the same zone is refused even
    // when both name the same printer.
    if (!zones.insert(zone).second) return refus("Une zone ne peut avoir qu'une imprimante.");
    if (route["imprimante"].is_string() && !nom_imprimante_valide(route["imprimante"].get_ref<const std::string&>())) {
      return refus("Nom d'imprimante invalide.");
    }
  }
  return stocke.dump();
}

}  // namespace poste::controles
