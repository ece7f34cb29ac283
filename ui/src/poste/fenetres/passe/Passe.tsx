// The pass: zone tabs ("Toutes", each zone, "Service"), the columns of tickets with their waiting
// colours, advancing a ticket, reprinting and cancelling it. The model keeps it live while open.

import { useEffect } from 'preact/hooks';
import { formaterQuantite } from '../../../regles/commun/montants';
import { titreBon } from '../../../regles/impression/bons';
import { LIBELLES_COURSES, LIBELLES_STATUT_BON, retardBon, statutSuivant, type StatutBon } from '../../../regles/salle/salle';
import type { BonPasse } from '../../donnees/passe';
import { donneesBon } from '../../impression/bons';
import { VueTicket } from '../../impression/VueTicket';
import {
  annulation, avancer, bonAffiche, bonsDeColonne, chargerPasse, choisirZone, confirmerAnnulation, demanderAnnulation,
  directPasse, erreurPasse, fermerAnnulation, fermerBon, horlogePasse, imprimerBon, motifTropLong, ouvrirPasse, saisirMotif,
  tableau, zonePasse,
} from './modele';
import './passe.css';

const COLONNES: readonly StatutBon[] = ['hold', 'sent', 'in_progress', 'ready'];

function Annulation() {
  const a = annulation.value;
  if (!a) return null;
  const titre = titreBon(donneesBon(a.bon, null));
  return (
    <div class="voile" role="dialog" aria-modal="true" aria-label="Annuler ce bon" onClick={(e) => e.target === e.currentTarget && fermerAnnulation()}>
      <div class="carte dialogue">
        <h2>Annuler ce bon</h2>
        <p>{titre} — le bon quitte la passe. Les articles restent sur l'addition : pour les retirer, passez par la salle.</p>
        <label>
          Motif
          <input value={a.motif} placeholder="Rupture, erreur de saisie…" onInput={(e) => saisirMotif(e.currentTarget.value)} />
        </label>
        {motifTropLong.value && <p class="erreur">Le motif ne peut pas dépasser 300 caractères.</p>}
        <div class="dialogue-boutons">
          <button type="button" disabled={a.occupe} onClick={fermerAnnulation}>Garder le bon</button>
          <button type="button" class="danger" disabled={a.occupe || motifTropLong.value || a.motif.trim() === ''} onClick={() => void confirmerAnnulation()}>Annuler le bon</button>
        </div>
      </div>
    </div>
  );
}

function Carte({ bon, detaille }: { bon: BonPasse; detaille: boolean }) {
  const t = tableau.value!;
  const zone = t.zones.find((z) => z.id === bon.zoneId);
  const r = retardBon(bon, zone ?? {}, new Date(horlogePasse.value));
  const suivant = statutSuivant(bon.status);
  const entete = [detaille && zone ? zone.code : '', LIBELLES_COURSES[bon.course], bon.waiterName ?? ''].filter((x) => x !== '').join(' · ');
  const parle = `Envoyé il y a ${r.minutes} minutes${r.niveau === 'retard' ? ', en retard' : ''}`;
  return (
    <li class={`bon-carte bon-${r.niveau}`}>
      <div class="bon-tete">
        <strong>{titreBon(donneesBon(bon, null))}</strong>
        {bon.sentAt && <span class="bon-minutes montant" aria-label={parle} title={parle}>{r.minutes} min{r.niveau === 'retard' ? ' · en retard' : ''}</span>}
      </div>
      <p class="discret">{entete}</p>
      <ul class="bon-articles">
        {bon.items.map((i) => (
          <li key={i.id} class={i.cancelled ? 'bon-annule' : ''}>
            <span><strong class="montant">{formaterQuantite(i.quantity)}</strong> × {i.label}{i.cancelled && ' (annulé en salle)'}</span>
            {i.note && <small>{i.note}</small>}
          </li>
        ))}
      </ul>
      {bon.note && <p class="bon-note">{bon.note}</p>}
      <div class="bon-boutons">
        {suivant ? (
          <button type="button" class="principal" onClick={() => void avancer(bon, suivant.statut)}>{suivant.bouton}</button>
        ) : bon.status === 'hold' ? (
          <p class="discret">En attente de la réclame en salle.</p>
        ) : null}
        <button type="button" onClick={() => void imprimerBon(bon, zone?.code ?? null)}>Imprimer ce bon</button>
        <button type="button" class="fen-danger" onClick={() => demanderAnnulation(bon)}>Annuler ce bon</button>
      </div>
    </li>
  );
}

export function Passe() {
  useEffect(() => ouvrirPasse(), []);
  const t = tableau.value;
  const erreur = erreurPasse.value;
  if (!t) {
    if (erreur) {
      return (
        <div class="centre-fenetre">
          <div class="carte">
            <p class="erreur">La passe n'a pas pu être lue : {erreur}</p>
            <button type="button" onClick={() => void chargerPasse()}>Réessayer</button>
          </div>
        </div>
      );
    }
    return <p class="centre-fenetre discret">Chargement de la passe…</p>;
  }
  const zone = zonePasse.value;
  const service = zone === 'service';
  const detaille = zone === null || service || !t.zones.some((z) => z.id === zone);
  const colonnes = service ? (['ready'] as const) : COLONNES;
  const etat = directPasse.value === 'direct' ? 'En direct' : directPasse.value === 'repli' ? 'Relevée toutes les 10 s' : 'Connexion au direct…';
  return (
    <div class="passe">
      <div class="passe-entete">
        <div class="salle-onglets" role="tablist" aria-label="Zones">
          <button type="button" role="tab" aria-selected={zone === null} onClick={() => choisirZone(null)}>Toutes</button>
          {t.zones.map((z) => (
            <button type="button" role="tab" key={z.id} aria-selected={zone === z.id} onClick={() => choisirZone(z.id)}>{z.name}</button>
          ))}
          <button type="button" role="tab" aria-selected={service} onClick={() => choisirZone('service')}>Service</button>
        </div>
        <span class="espaceur" />
        <span class="discret" role="status">{etat}</span>
        <button type="button" onClick={() => void chargerPasse()}>Actualiser</button>
      </div>
      {bonAffiche.value && (
        <div class="voile" role="dialog" aria-modal="true" aria-label="Bon à imprimer" onClick={(e) => e.target === e.currentTarget && fermerBon()}>
          <div class="carte dialogue">
            <div class="salle-ticket"><VueTicket document={bonAffiche.value.document} colonnes={bonAffiche.value.colonnes} /></div>
            <div class="dialogue-boutons"><button type="button" class="principal" onClick={fermerBon}>Fermer</button></div>
          </div>
        </div>
      )}
      <Annulation />
      {t.zones.length === 0 ? (
        <p class="fen-attention">Aucune zone de préparation. Un responsable crée la cuisine, le bar ou le grill sur Quillmark web, dans Paramètres › Restauration.</p>
      ) : (
        <div class={service ? 'passe-colonnes passe-service' : 'passe-colonnes'}>
          {colonnes.map((s) => {
            const bons = bonsDeColonne(t.tickets, s);
            return (
              <section key={s} class="passe-colonne" aria-label={LIBELLES_STATUT_BON[s]}>
                <h3>{LIBELLES_STATUT_BON[s]} <span class="montant discret">{t.counts[s as keyof typeof t.counts]}</span></h3>
                {bons.length === 0 ? <p class="discret">Rien ici.</p> : (
                  <ul>{bons.map((b) => <Carte key={b.id} bon={b} detaille={detaille} />)}</ul>
                )}
              </section>
            );
          })}
        </div>
      )}
    </div>
  );
}
