// The window `imprimante` ("Imprimante"): receipt printer, roll, checkout behaviour, tests, and the
// printers of the preparation zones on this station.

import { untracked, useSignalEffect } from '@preact/signals';
import { capacites } from '../../../pont/pont';
import {
  alerteImprimanteChoisie,
  bonsAutoPossibles,
  choixDeZone,
  descriptionImprimante,
  etatZone,
  imprimanteEnAlerte,
  LARGEURS_ROULEAU,
  ordreDesImprimantes,
  zoneImprimable,
  type ReglagesImpression,
} from '../../../regles/impression/impression';
import type { ZonePreparation } from '../../../regles/salle/zones';
import { fenetreVisible } from '../../accueil/fenetres';
import { reglagesEspace } from '../../racine/contexte';
import { reglagesImpression } from '../../impression/reglages';
import { mot, systeme } from '../../donnees/systeme';
import {
  changerReglages,
  choisirRouteDeZone,
  enCours,
  erreurImprimantes,
  erreurZones,
  HORS_POSTE,
  imprimantes,
  imprimantesLues,
  imprimerBonEssai,
  imprimerTicketEssai,
  lectureImprimantes,
  lectureZones,
  lireImprimantes,
  lireZones,
  ouvrirLeTiroir,
  zones,
} from './modele';
import '../fenetres.css';

type Drapeau = 'impressionAuto' | 'tiroirEspeces' | 'couper' | 'bonsAuto';

function Bascule(p: { drapeau: Drapeau; libelle: string; aide: string; inactif?: boolean; force?: boolean }) {
  const r = reglagesImpression.value;
  const inactif = p.inactif || enCours.value !== null;
  return (
    <label class={p.inactif ? 'fen-bascule fen-inactive' : 'fen-bascule'}>
      <input
        type="checkbox"
        checked={p.force ?? r[p.drapeau]}
        disabled={inactif}
        onChange={(e) => void changerReglages({ [p.drapeau]: e.currentTarget.checked } as Partial<ReglagesImpression>)}
      />
      <span>
        {p.libelle}
        <small>{p.aide}</small>
      </span>
    </label>
  );
}

function ChoixImprimante() {
  const choisie = reglagesImpression.value.imprimante;
  const liste = ordreDesImprimantes(imprimantes.value);
  const alerte = imprimantesLues.value ? alerteImprimanteChoisie(choisie, imprimantes.value, systeme.value) : null;
  return (
    <>
      <div class="fen-choix" role="radiogroup" aria-label="Imprimante des tickets">
        <button
          type="button"
          role="radio"
          aria-checked={choisie === null}
          class={choisie === null ? 'fen-option fen-cochee' : 'fen-option'}
          onClick={() => void changerReglages({ imprimante: null })}
        >
          <span class="fen-option-titre">{mot('dialogueImpression')}</span>
          <span class="fen-option-detail">Aucune impression directe, ni tiroir</span>
        </button>
        {liste.map((i) => {
          const classes = ['fen-option'];
          if (i.nom === choisie) classes.push('fen-cochee');
          if (imprimanteEnAlerte(i)) classes.push('fen-en-alerte');
          const description = descriptionImprimante(i);
          return (
            <button
              type="button"
              role="radio"
              aria-checked={i.nom === choisie}
              class={classes.join(' ')}
              key={i.nom}
              onClick={() => void changerReglages({ imprimante: i.nom })}
            >
              <span class="fen-option-titre">{i.nom}</span>
              {description && <span class="fen-option-detail">{description}</span>}
            </button>
          );
        })}
      </div>
      {alerte && <p class="fen-attention" role="alert">{alerte}</p>}
    </>
  );
}

function Zone({ zone }: { zone: ZonePreparation }) {
  const r = reglagesImpression.value;
  const { choix, actuel } = choixDeZone(r, zone.id, imprimantes.value);
  const etat = etatZone(zone, r, imprimantes.value, systeme.value) ?? zone.code;
  const enAlerte = etat !== zone.code;
  return (
    <div class="fen-zone">
      <span class="fen-zone-nom">
        <strong>{zone.name}</strong>
        <small class={enAlerte ? 'fen-alerte' : 'discret'}>{etat}</small>
      </span>
      <select
        aria-label={`Imprimante de ${zone.name}`}
        value={actuel}
        disabled={enCours.value !== null}
        onChange={(e) => {
          const c = choix.find((x) => x.valeur === e.currentTarget.value);
          if (c) void choisirRouteDeZone(zone.id, c.route);
        }}
      >
        {choix.map((c) => (
          <option key={c.valeur} value={c.valeur}>{c.libelle}</option>
        ))}
      </select>
      <button type="button" disabled={!zoneImprimable(r, zone.id) || enCours.value !== null} onClick={() => void imprimerBonEssai(zone)}>
        {enCours.value === zone.id ? 'Essai…' : 'Essai'}
      </button>
    </div>
  );
}

function BonsDePreparation() {
  const liste = zones.value;
  const possibles = bonsAutoPossibles(reglagesImpression.value);
  return (
    <section class="fen-section" aria-labelledby="imprimante-bons">
      <div class="fen-entete">
        <h2 id="imprimante-bons">Bons de préparation</h2>
      </div>
      <p class="discret">
        Chaque zone peut sortir sur sa propre imprimante : la cuisine sur celle de la cuisine, le bar sur celle du bar. Ce réglage est celui de ce poste ; « Pas sur ce poste » laisse la zone à un autre poste.
      </p>
      {lectureZones.value && <p class="discret" role="status">Lecture des zones…</p>}
      {erreurZones.value && <p class="erreur" role="alert">{erreurZones.value}</p>}
      {liste !== null && liste.length === 0 && (
        <p class="fen-attention">Aucune zone de préparation. Un responsable crée la cuisine, le bar ou le grill sur Quillmark web, dans Paramètres › Restauration.</p>
      )}
      {liste !== null && liste.length > 0 && (
        <div class="fen-zones">
          {liste.map((z) => (
            <Zone key={z.id} zone={z} />
          ))}
        </div>
      )}
      <h3 class="fen-sous-titre">À l'envoi en préparation</h3>
      <Bascule
        drapeau="bonsAuto"
        libelle="Imprimer les bons à l'envoi"
        aide="Dès qu'un bon part en préparation (depuis ce poste, un autre ou le web), sur l'imprimante de sa zone. Un bon « à faire attendre » sort quand il est relâché."
        inactif={!possibles}
        force={possibles ? undefined : false}
      />
    </section>
  );
}

export function Imprimante() {
  // Only the window becoming visible (or the restaurant module) reads again, not what reading touches.
  useSignalEffect(() => {
    if (fenetreVisible.value !== 'imprimante' || !capacites().imprimante) return;
    const restaurant = reglagesEspace.value.modules.restauration;
    untracked(() => {
      void lireImprimantes();
      if (restaurant) void lireZones();
    });
  });
  if (!capacites().imprimante) {
    return (
      <div class="fenetre-contenu fen">
        <p>{HORS_POSTE}</p>
      </div>
    );
  }
  const r = reglagesImpression.value;
  const sansImprimante = r.imprimante === null;
  const occupe = enCours.value !== null;
  return (
    <div class="fenetre-contenu fen">
      <section class="fen-section" aria-labelledby="imprimante-tickets">
        <div class="fen-entete">
          <h2 id="imprimante-tickets">Imprimante des tickets</h2>
          <button type="button" disabled={lectureImprimantes.value} onClick={() => void lireImprimantes()}>Actualiser</button>
        </div>
        <p>{mot('choisirImprimante')}</p>
        {lectureImprimantes.value && <p class="discret" role="status">Lecture des imprimantes…</p>}
        {erreurImprimantes.value && <p class="erreur" role="alert">{erreurImprimantes.value}</p>}
        <ChoixImprimante />
      </section>

      <section class="fen-section" aria-labelledby="imprimante-largeur">
        <h2 id="imprimante-largeur">Largeur du rouleau</h2>
        <div class="fen-segments">
          {LARGEURS_ROULEAU.map((l) => (
            <button type="button" key={l.largeur} aria-pressed={r.largeur === l.largeur} disabled={occupe} onClick={() => void changerReglages({ largeur: l.largeur })}>
              {l.libelle}
            </button>
          ))}
        </div>
      </section>

      <section class="fen-section" aria-labelledby="imprimante-encaissement">
        <h2 id="imprimante-encaissement">À l'encaissement</h2>
        <Bascule drapeau="impressionAuto" libelle="Imprimer le ticket à l'encaissement" aide="Sinon, le ticket s'imprime à la demande." inactif={sansImprimante} />
        <Bascule drapeau="tiroirEspeces" libelle="Ouvrir le tiroir pour une vente en espèces" aide="Le tiroir est branché sur l'imprimante (port DK)." inactif={sansImprimante} />
        <Bascule drapeau="couper" libelle="Couper le papier en fin de ticket" aide="À désactiver si l'imprimante n'a pas de massicot." inactif={sansImprimante} />
        <div class="fen-actions fen-actions-fin">
          <button type="button" disabled={sansImprimante || occupe} onClick={() => void ouvrirLeTiroir()}>
            Ouvrir le tiroir
          </button>
          <button type="button" class="principal" disabled={sansImprimante || occupe} onClick={() => void imprimerTicketEssai()}>
            Imprimer un ticket d'essai
          </button>
        </div>
        <p class="fen-note">{mot('noteRecu')}</p>
      </section>

      {reglagesEspace.value.modules.restauration && <BonsDePreparation />}
    </div>
  );
}
