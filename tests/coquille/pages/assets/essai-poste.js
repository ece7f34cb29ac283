// Fixture till page for the shell's tests: acts on the quillmark://essai/<action> links it is
// launched with or handed by a second launch, and reports everything in the station's log.
const q = window.__QUILLMARK__;
const dire = (m) => q.journal('info', 'essai : ' + m);
const actions = {
  terminer: async () => { await q.invoke('demarrage_termine'); dire('terminé'); },
  afficheur: async () => { await q.invoke('afficheur_ouvrir', { ecran: null }); dire('afficheur ouvert'); },
  'fermer-afficheur': async () => { await q.invoke('afficheur_fermer'); dire('afficheur fermé'); },
  ouvert: async () => dire('ouvert ' + JSON.stringify(await q.invoke('afficheur_ouvert'))),
  ecrans: async () => dire('ecrans ' + JSON.stringify(await q.invoke('ecrans_lister'))),
  inconnue: async () => { await q.invoke('commande_inconnue'); },
  version: async () => dire('version ' + (await q.version())),
  fermer: async () => { window.close(); },
};
async function traiter(lien) {
  dire('lien ' + lien);
  const action = actions[lien.replace(/^quillmark:\/\/essai\//, '')];
  if (!action) return;
  try { await action(); } catch (e) { dire('refus ' + e); }
}
(async () => {
  await q.listen('deep-link://new-url', (liens) => liens.forEach(traiter));
  await q.listen('afficheur-ferme', () => dire('événement afficheur-ferme'));
  await q.listen('essai-sonde', (r) => {
    dire('sonde ' + JSON.stringify(r));
    q.emit(r.fenetre, 'essai-accuse');
  });
  dire('poste chargé ' + document.querySelector('h1').textContent);
  for (const lien of await q.liensDeLancement()) traiter(lien);
})();
