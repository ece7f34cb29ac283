// The minisign files read and checked once for every system; each back end supplies Base64,
// Ed25519 and the BLAKE2b-512 digest (minisign_primitives.hpp).
#include <algorithm>
#include <vector>

#include "plateforme/minisign.hpp"
#include "plateforme/minisign_primitives.hpp"

namespace poste::plateforme::minisign {

namespace {

constexpr const char* MSG_CLE = "Clé de signature des mises à jour illisible.";
constexpr const char* MSG_SIGNATURE = "Signature du paquet illisible.";
constexpr const char* MSG_AUTRE_CLE = "Le paquet est signé par une autre clé que celle de Quillmark.";
constexpr const char* MSG_CONTENU = "La signature ne correspond pas au paquet téléchargé.";
constexpr const char* MSG_COMMENTAIRE = "Le commentaire signé du paquet a été modifié.";

constexpr std::string_view NON_FIABLE = "untrusted comment:";
// Unlike the prefix above, this one includes the space: its 17 characters are cut off, and what
// follows must be byte for byte the text that was signed.
constexpr std::string_view FIABLE = "trusted comment: ";

// The text's lines, without their line ends (LF or CRLF); a last empty line is dropped.
std::vector<std::string_view> lignes(std::string_view texte) {
  std::vector<std::string_view> r;
  while (!texte.empty()) {
    const auto fin = texte.find('\n');
    auto ligne = texte.substr(0, fin);
    if (ligne.ends_with('\r')) ligne.remove_suffix(1);
    r.push_back(ligne);
    if (fin == std::string_view::npos) break;
    texte.remove_prefix(fin + 1);
  }
  return r;
}

}  // namespace

Resultat<ClePublique> lire_cle_publique(std::string_view texte) {
  // lignes returns views into this string, so it has to stay alive and unchanged while l is used.
  std::string fichier(texte);
  // Only a key file's own text starts with this prefix; its space and colon are outside the Base64
  // alphabet, so the two forms cannot be confused.
  if (!texte.starts_with(NON_FIABLE)) {  // the Base64 of the key file
    auto brut = base64_decoder(texte);
    if (!brut) return echec(MSG_CLE);
    fichier.assign(brut->begin(), brut->end());
  }
  const auto l = lignes(fichier);
  if (l.size() != 2 || !l[0].starts_with(NON_FIABLE)) return echec(MSG_CLE);
  auto octets = base64_decoder(l[1]);
  // 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key, copied below from offsets
  // 2 and 10.
  if (!octets || octets->size() != 42 || (*octets)[0] != 'E' || (*octets)[1] != 'd') return echec(MSG_CLE);
  ClePublique cle;
  std::copy_n(octets->begin() + 2, 8, cle.id.begin());
  std::copy_n(octets->begin() + 10, 32, cle.cle.begin());
  return cle;
}

Resultat<Signature> lire_signature(std::string_view texte) {
  const auto l = lignes(texte);
  // Exactly four lines, so an extra blank line in the middle or a second one at the end is
  // refused.
  if (l.size() != 4 || !l[0].starts_with(NON_FIABLE) || !l[2].starts_with(FIABLE)) return echec(MSG_SIGNATURE);
  auto octets = base64_decoder(l[1]);
  auto globale = base64_decoder(l[3]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature; the second
  // signature is bare, hence 64.
  if (!octets || octets->size() != 74 || !globale || globale->size() != 64) return echec(MSG_SIGNATURE);
  Signature s;
  const std::string_view algo(reinterpret_cast<const char*>(octets->data()), 2);
  // The case of the second letter decides what was signed, and verifier_fichier passes this flag
  // to message_signe. Any other pair is an error, never a default.
  if (algo == "ED")
    s.prehachee = true;
  else if (algo == "Ed")
    s.prehachee = false;
  else
    return echec(MSG_SIGNATURE);
  std::copy_n(octets->begin() + 2, 8, s.id.begin());
  std::copy_n(octets->begin() + 10, 64, s.signature.begin());
  s.commentaire_de_confiance = std::string(l[2].substr(FIABLE.size()));
  std::ranges::copy(*globale, s.signature_globale.begin());
  return s;
}

Resultat<void> verifier_fichier(const ClePublique& cle, const Signature& signature,
                                const std::filesystem::path& fichier) {
  // The id only selects a clearer message before the file is read; it proves nothing, and the
  // signature checks below decide.
  if (signature.id != cle.id) return echec(MSG_AUTRE_CLE);
  auto message = message_signe(fichier, signature.prehachee);
  if (!message) return std::unexpected(message.error());
  if (!ed25519_verifie(cle, signature.signature, *message)) return echec(MSG_CONTENU);
  // The second signature covers the 64 signature bytes followed by the comment, so a 20-character
  // comment makes an 84-byte message. This ties the comment to this very signature: one copied
  // from another signature file fails. Callers should rely on commentaire_de_confiance only after
  // this function succeeds, since lire_signature checks its form alone.
  std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.commentaire_de_confiance.begin(), signature.commentaire_de_confiance.end());
  if (!ed25519_verifie(cle, signature.signature_globale, global)) return echec(MSG_COMMENTAIRE);
  return {};
}

}  // namespace poste::plateforme::minisign
