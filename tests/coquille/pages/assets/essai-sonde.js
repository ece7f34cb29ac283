// Fixture page of the opening and display windows: tries what these windows must not do, and
// sends the answers to the till until it acknowledges them.
const q = window.__QUILLMARK__;
(async () => {
  const resultat = { fenetre: q.fenetre };
  const essayer = async (nom, appel) => {
    try { await appel(); resultat[nom] = 'accepté'; } catch (e) { resultat[nom] = String(e); }
  };
  await essayer('commande', () => q.invoke('base_etat'));
  await essayer('journal', () => q.journal('info', 'essai : ne doit pas paraître'));
  let accuse = false;
  await q.listen('essai-accuse', () => { accuse = true; });
  while (!accuse) {
    await q.emit('main', 'essai-sonde', resultat);
    await new Promise((r) => setTimeout(r, 300));
  }
})();
