// The bill's dialogs: the table note, transfer, merge, cancelling the bill, removing a line with its
// three gestures; settling is in its own module.

import { useEffect, useState, type Dispatch, type StateUpdater } from 'preact/hooks';
import { annoncer } from '../../composants/avis';
import { messageDe } from '../../donnees/joignable';
import { annulerAddition, fusionnerAdditions, transfererAddition } from '../../donnees/salle';
import { VueTicket } from '../../impression/VueTicket';
import { chargerAddition, documentNote, imprimerNote, montrerPlan } from './actions';
import { DialogueReglement } from './DialogueReglement';
import { fermer, Modale } from './Modale';
import { detail, dialogue, membres, plan, totaux } from './modele';
import { choisirGeste, offresRetrait, problemeRetrait, retrait, saisirMotifRetrait, validerRetrait } from './retrait';
import { miseEnPage } from '../../racine/contexte';

export const DELAI_NOTE_AUTO_MS = 80;

function Note({ imprimerAuto }: { imprimerAuto: boolean }) {
  const doc = documentNote();
  useEffect(() => {
    if (!imprimerAuto) return;
    const t = setTimeout(() => void imprimerNote(), DELAI_NOTE_AUTO_MS);
    return () => clearTimeout(t);
  }, []);
  return (
    <Modale titre="Note de la table">
      <p class="discret">À remettre au client avant le paiement. Ce n'est pas un ticket de caisse.</p>
      <div class="salle-ticket"><VueTicket document={doc} colonnes={miseEnPage().colonnes} /></div>
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer}>Fermer</button>
        <button type="button" class="principal" onClick={() => void imprimerNote()}>Imprimer</button>
      </div>
    </Modale>
  );
}

function Choix<T extends string>(p: { valeur: T | ''; options: ReadonlyArray<{ valeur: T; libelle: string }>; changer: Dispatch<StateUpdater<T | ''>>; garder: string }) {
  if (p.options.length === 0) return <p class="discret">Aucun choix possible.</p>;
  return (
    <div class="fen-choix">
      <button type="button" class={p.valeur === '' ? 'fen-option fen-cochee' : 'fen-option'} onClick={() => p.changer('')}>{p.garder}</button>
      {p.options.map((o) => (
        <button type="button" key={o.valeur} class={p.valeur === o.valeur ? 'fen-option fen-cochee' : 'fen-option'} onClick={() => p.changer(o.valeur)}>{o.libelle}</button>
      ))}
    </div>
  );
}

function Transfert() {
  const d = detail.value!;
  const [table, setTable] = useState<string | ''>('');
  const [serveur, setServeur] = useState<string | ''>('');
  const [occupe, setOccupe] = useState(false);
  const p = plan.value;
  const occupees = new Set((p?.orders ?? []).map((o) => o.tableId));
  const tables = (p?.tables ?? []).filter((t) => t.isActive && !occupees.has(t.id) && t.id !== d.order.tableId).map((t) => ({ valeur: t.id, libelle: t.label }));
  const serveurs = membres.value.filter((x) => x.userId !== d.order.userId).map((x) => ({ valeur: x.userId, libelle: x.nom }));
  const transferer = async () => {
    setOccupe(true);
    try {
      await transfererAddition(d.order.id, table || null, serveur || null);
      annoncer({ ton: 'succes', titre: 'Addition transférée' });
      fermer();
    } catch (e) {
      annoncer({ ton: 'erreur', titre: 'Transfert refusé', detail: messageDe(e) });
    } finally {
      setOccupe(false);
      void chargerAddition();
    }
  };
  return (
    <Modale titre="Transférer l'addition" large>
      <p class="discret">Changer de table, de serveur, ou les deux. Pour réunir deux tables occupées, utilisez « Fusionner ».</p>
      <h3>Nouvelle table</h3>
      <Choix valeur={table} options={tables} changer={setTable} garder="Garder la table actuelle" />
      <h3>Serveur</h3>
      <Choix valeur={serveur} options={serveurs} changer={setServeur} garder="Garder le serveur actuel" />
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer} disabled={occupe}>Fermer</button>
        <button type="button" class="principal" disabled={occupe || (table === '' && serveur === '')} onClick={() => void transferer()}>Transférer</button>
      </div>
    </Modale>
  );
}

function Fusion() {
  const d = detail.value!;
  const p = plan.value;
  const [occupe, setOccupe] = useState(false);
  const labelTable = (id: string | null) => p?.tables.find((t) => t.id === id)?.label ?? null;
  const cibles = (p?.orders ?? []).filter((o) => o.id !== d.order.id);
  const fusionner = async (cible: string) => {
    setOccupe(true);
    try {
      await fusionnerAdditions(d.order.id, cible);
      annoncer({ ton: 'succes', titre: 'Additions fusionnées' });
      fermer();
      montrerPlan();
    } catch (e) {
      annoncer({ ton: 'erreur', titre: 'Fusion refusée', detail: messageDe(e) });
      setOccupe(false);
      void chargerAddition();
    }
  };
  return (
    <Modale titre="Fusionner dans une autre addition">
      <p class="discret">Les articles de cette addition rejoignent celle choisie ; cette table se libère.</p>
      {cibles.length === 0 ? <p class="discret">Aucun choix possible.</p> : (
        <div class="fen-choix">
          {cibles.map((o) => (
            <button type="button" key={o.id} class="fen-option" disabled={occupe} onClick={() => void fusionner(o.id)}>
              {labelTable(o.tableId) ?? 'Sans table'} · {o.code}
            </button>
          ))}
        </div>
      )}
      <div class="dialogue-boutons"><button type="button" onClick={fermer} disabled={occupe}>Fermer</button></div>
    </Modale>
  );
}

const MOTIF_MAX = 300;

function Annulation() {
  const d = detail.value!;
  const [motif, setMotif] = useState('');
  const [occupe, setOccupe] = useState(false);
  const restent = totaux.value.payables.length > 0;
  const trop = Array.from(motif.trim()).length > MOTIF_MAX;
  const annuler = async () => {
    setOccupe(true);
    try {
      await annulerAddition(d.order.id, motif);
      annoncer({ ton: 'succes', titre: 'Addition annulée' });
      fermer();
      montrerPlan();
    } catch (e) {
      annoncer({ ton: 'erreur', titre: 'Annulation refusée', detail: messageDe(e) });
      setOccupe(false);
      void chargerAddition();
    }
  };
  return (
    <Modale titre="Annuler cette addition ?">
      <p>{restent
        ? 'Des articles restent à régler : seul un responsable peut annuler, et le motif est exigé (client parti sans payer, erreur…).'
        : "L'addition ne porte rien à régler : la table redevient libre."}</p>
      <label>
        {restent ? 'Motif' : 'Motif (facultatif)'}
        <textarea value={motif} maxLength={MOTIF_MAX + 50} onInput={(e) => setMotif(e.currentTarget.value)} />
      </label>
      {trop && <p class="erreur">Le motif ne peut pas dépasser 300 caractères.</p>}
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer} disabled={occupe}>Garder l'addition</button>
        <button type="button" class="danger" disabled={occupe || trop || (restent && motif.trim() === '')} onClick={() => void annuler()}>Annuler l'addition</button>
      </div>
    </Modale>
  );
}

function Retrait({ ligneId }: { ligneId: string }) {
  const ligne = detail.value!.lines.find((l) => l.id === ligneId);
  const r = retrait.value;
  if (!ligne || r?.ligneId !== ligneId) return null;
  const nom = ligne.lineLabel || ligne.productName;
  const probleme = problemeRetrait.value;
  return (
    <Modale titre={`Retirer « ${nom} » de l'addition`} large>
      <p class="discret">Les trois gestes ne coûtent pas la même chose, et chacun reste au journal avec votre nom.</p>
      {!r.situation ? <p class="discret">Vérification de l'envoi en cuisine…</p> : (
        <div class="fen-choix gestes" role="radiogroup" aria-label="Geste">
          {offresRetrait.value.map((o) => (
            <button type="button" role="radio" key={o.geste} aria-checked={r.geste === o.geste} disabled={o.refus !== null}
              class={r.geste === o.geste ? 'fen-option fen-cochee' : o.refus ? 'fen-option fen-en-alerte' : 'fen-option'} onClick={() => choisirGeste(o.geste)}>
              <span class="fen-option-titre">{o.libelle}</span>
              <span class="fen-option-detail">{o.refus ?? o.explication}</span>
              {!o.refus && o.motifObligatoire && <span class="fen-option-detail">Motif obligatoire.</span>}
            </button>
          ))}
        </div>
      )}
      <label>
        {r.geste === 'annuler' ? 'Motif (facultatif)' : 'Motif'}
        <textarea value={r.motif} onInput={(e) => saisirMotifRetrait(e.currentTarget.value)} />
      </label>
      {probleme && r.motif !== '' && <p class="erreur">{probleme}</p>}
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer} disabled={r.occupe}>Revenir</button>
        <button type="button" class="principal" disabled={r.occupe || !r.geste || probleme !== null} onClick={() => void validerRetrait()}>Valider</button>
      </div>
    </Modale>
  );
}

export function DialoguesAddition() {
  const dlg = dialogue.value;
  if (!dlg || !detail.value) return null;
  switch (dlg.nom) {
    case 'note': return <Note imprimerAuto={dlg.imprimerAuto} />;
    case 'transfert': return <Transfert />;
    case 'fusion': return <Fusion />;
    case 'annulation': return <Annulation />;
    case 'retrait': return <Retrait key={dlg.ligneId} ligneId={dlg.ligneId} />;
    case 'reglement': return <DialogueReglement />;
  }
}

