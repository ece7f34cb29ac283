// The hardware step: printer and first ticket, drawer, customer screen, preparation zones.

import { useEffect } from 'preact/hooks';
import { MOTIF_VIRTUELLE, descriptionImprimante } from '../../regles/impression/impression';
import { resteAFaire, texteContinuer } from '../../regles/ouverture/materiel';
import { capacites } from '../../pont/pont';
import { fuseau } from '../racine/contexte';
import { mot } from '../donnees/systeme';
import type { ContexteCommerce } from './modele';
import {
  afficherEcranClient, choisirImprimante, confirmerTicket, enCours, erreurs, imprimanteChoisie, imprimantes,
  imprimerPremierTicket, materiel, preparerMateriel, repondreEcran, repondreTiroir, routerZone, secondEcran, testerTiroir, zones,
  zonesToutesRoutees,
} from './modeleMateriel';

function Imprimante({ c }: { c: ContexteCommerce }) {
  const m = materiel.value;
  const { classees, ecartees } = imprimantes.value;
  const occupe = enCours.value.includes('imprimante');
  return (
    <section class="materiel-bloc" aria-labelledby="materiel-imprimante">
      <h2 id="materiel-imprimante">Imprimante des tickets</h2>
      {!capacites().imprimante ? (
        <p class="discret">L'imprimante thermique se règle depuis l'application du poste. Lancé dans un navigateur, le poste imprime par le dialogue d'impression.</p>
      ) : classees.length === 0 ? (
        <p class="discret">{mot('aucuneImprimante')}</p>
      ) : (
        <>
          <div class="choix-imprimantes" role="radiogroup" aria-label="Imprimante des tickets">
            {classees.map((i) => (
              <button type="button" role="radio" key={i.nom} class="metier" aria-checked={imprimanteChoisie.value === i.nom} onClick={() => choisirImprimante(i.nom)}>
                <strong>{i.nom}</strong>
                {descriptionImprimante(i) && <span class="discret">{descriptionImprimante(i)}</span>}
              </button>
            ))}
          </div>
          {m.imprimante === 'a-faire' || m.imprimante === 'pas-sorti' ? (
            <button type="button" class="principal-discret" disabled={occupe || !imprimanteChoisie.value} onClick={() => void imprimerPremierTicket(c.nom, c.entete, fuseau.value)}>
              {m.imprimante === 'pas-sorti' ? 'Réessayer le premier ticket' : 'Imprimer le premier ticket'}
            </button>
          ) : m.imprimante === 'imprime' ? (
            <div class="rangee">
              <span>Le premier ticket est-il sorti ?</span>
              <button type="button" disabled={occupe} onClick={() => void confirmerTicket(true)}>Oui, il est sorti</button>
              <button type="button" disabled={occupe} onClick={() => void confirmerTicket(false)}>Rien n'est sorti</button>
            </div>
          ) : (
            <p class="fait">Le premier ticket est sorti : les tickets s'imprimeront à l'encaissement.</p>
          )}
        </>
      )}
      {ecartees.map((i) => <p key={i.nom} class="discret">{i.nom} : {MOTIF_VIRTUELLE}</p>)}
      {erreurs.value.imprimante && <p class="erreur" role="alert">{erreurs.value.imprimante}</p>}
    </section>
  );
}

function Tiroir() {
  const m = materiel.value;
  const occupe = enCours.value.includes('tiroir');
  return (
    <section class="materiel-bloc" aria-labelledby="materiel-tiroir">
      <h2 id="materiel-tiroir">Tiroir-caisse</h2>
      <p class="discret">Le tiroir se branche sur l'imprimante (port DK) : elle lui envoie l'impulsion qui l'ouvre.</p>
      {m.tiroir === 'ouvert' ? (
        <p class="fait">Le tiroir s'ouvre : il s'ouvrira à chaque vente en espèces.</p>
      ) : m.tiroir === 'aucun' ? (
        <p class="fait">Pas de tiroir : le poste n'en ouvrira pas.</p>
      ) : (
        <div class="rangee">
          <button type="button" disabled={occupe || !capacites().imprimante} onClick={() => void testerTiroir()}>Ouvrir le tiroir</button>
          {m.tiroir === 'envoye' || m.tiroir === 'pas-ouvert' ? (
            <>
              <button type="button" disabled={occupe} onClick={() => void repondreTiroir('ouvert')}>Il s'est ouvert</button>
              <button type="button" disabled={occupe} onClick={() => void repondreTiroir('pas-ouvert')}>Il est resté fermé</button>
            </>
          ) : null}
          <button type="button" disabled={occupe} onClick={() => void repondreTiroir('aucun')}>Je n'ai pas de tiroir</button>
        </div>
      )}
      {m.tiroir === 'pas-ouvert' && <p class="discret">Vérifiez le câble entre le tiroir et l'imprimante, puis réessayez.</p>}
      {erreurs.value.tiroir && <p class="erreur" role="alert">{erreurs.value.tiroir}</p>}
    </section>
  );
}

function EcranClient({ c }: { c: ContexteCommerce }) {
  const m = materiel.value;
  const ecran = secondEcran.value;
  if (!ecran) return null;
  const occupe = enCours.value.includes('ecran');
  return (
    <section class="materiel-bloc" aria-labelledby="materiel-ecran">
      <h2 id="materiel-ecran">Écran client</h2>
      {m.ecran === 'client' ? (
        <p class="fait">Le client voit ses articles et son total sur le second écran.</p>
      ) : m.ecran === 'affiche' ? (
        <div class="rangee">
          <span>Le nom du commerce s'affiche-t-il sur le second écran ?</span>
          <button type="button" disabled={occupe} onClick={() => void repondreEcran(true)}>Oui, je le vois</button>
          <button type="button" disabled={occupe} onClick={() => void repondreEcran(false)}>Non</button>
        </div>
      ) : (
        <button type="button" disabled={occupe} onClick={() => void afficherEcranClient(c.nom)}>Afficher sur le second écran</button>
      )}
      {erreurs.value.ecran && <p class="erreur" role="alert">{erreurs.value.ecran}</p>}
    </section>
  );
}

function Zones() {
  const liste = zones.value;
  const m = materiel.value;
  const noms = [...imprimantes.value.classees.map((i) => i.nom)];
  return (
    <section class="materiel-bloc" aria-labelledby="materiel-zones">
      <h2 id="materiel-zones">Bons de préparation</h2>
      <p class="discret">Chaque zone reçoit ses bons sur son imprimante : la cuisine les plats, le bar les boissons.</p>
      {liste === null ? (
        <p class="discret">Préparation des zones…</p>
      ) : (
        <ul class="zones-assistant">
          {liste.map((z) => (
            <li key={z.id} class="rangee">
              <strong>{z.name}</strong>
              <select
                aria-label={`Imprimante de la zone ${z.name}`}
                value={m.bons[z.id] ?? ''}
                disabled={enCours.value.length > 0 || noms.length === 0}
                onChange={(e) => void routerZone(z.id, e.currentTarget.value === '' ? null : e.currentTarget.value)}
              >
                <option value="">Pas sur ce poste</option>
                {noms.map((n) => <option key={n} value={n}>{n}</option>)}
              </select>
            </li>
          ))}
        </ul>
      )}
      {erreurs.value.zones && <p class="erreur" role="alert">{erreurs.value.zones}</p>}
    </section>
  );
}

interface Props {
  c: ContexteCommerce;
  retour?: () => void;
  suite(): void;
}

export function Materiel({ c, retour, suite }: Props) {
  const { espace, restauration } = c;
  useEffect(() => {
    void preparerMateriel(espace, restauration);
  }, [espace.kind === 'org' ? espace.organizationId : 'perso', restauration]);
  const reste = resteAFaire(materiel.value, { secondEcran: secondEcran.value !== null, restauration, zonesToutesRoutees: zonesToutesRoutees.value });
  return (
    <div class="assistant-page assistant-large">
      <h1>Branchons le matériel.</h1>
      <p class="discret">Imprimante, tiroir, écran client : chaque essai se fait en vrai, pour que le premier client n'attende pas.</p>
      <div class="materiel-blocs">
        <Imprimante c={c} />
        <Tiroir />
        <EcranClient c={c} />
        {restauration && <Zones />}
      </div>
      <div class="assistant-actions">
        {retour && <button type="button" onClick={retour}>Retour</button>}
        <button type="button" class="principal" disabled={enCours.value.length > 0} onClick={suite}>{texteContinuer(reste)}</button>
      </div>
    </div>
  );
}
