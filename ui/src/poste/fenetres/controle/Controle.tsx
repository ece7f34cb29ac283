// The control window: "Aujourd'hui" (three counters and three lists) and, for the managers of an
// organisation, "Équipe" (the month's comparison of the people who held the till).

import { useEffect } from 'preact/hooks';
import {
  coutCasse, estRaccourcie, libelleMois, LISTE_RACCOURCIE, quiAnnule, resumeEquipe, texteAnnulation, texteCasse, texteRemise,
} from '../../../regles/caisse/controle';
import { heureMinute } from '../../../regles/commun/dates';
import { formaterQuantite } from '../../../regles/commun/montants';
import { aLeDroit } from '../../racine/espace';
import { fenetreVisible } from '../../accueil/fenetres';
import { devise, fuseau as fuseauEspace, montant as m } from '../../racine/contexte';
import { espaceCourant } from '../../racine/etat';
import {
  changerMois, chargerEquipe, chargerJour, choisirOnglet, equipe, equipeVisible, jour, mois, onglet, oublierControle,
  suivreControle,
} from './modele';
import './controle.css';

interface Ligne {
  heure: string | null;
  texte: string;
  qui: string;
  montant: string;
}

function Liste({ titre, lignes, vide, raccourcie }: { titre: string; lignes: Ligne[]; vide: string; raccourcie: boolean }) {
  const fuseau = fuseauEspace.value;
  return (
    <section class="fen-section controle-liste" aria-label={titre}>
      <h2>{titre}</h2>
      {lignes.length === 0 ? (
        <p class="discret">{vide}</p>
      ) : (
        <ul>
          {lignes.map((l, i) => (
            <li key={i}>
              <span class="montant discret">{heureMinute(l.heure, fuseau)}</span>
              <span class="controle-texte">
                <span>{l.texte}</span>
                <small class="discret">{l.qui}</small>
              </span>
              <span class="montant">{l.montant}</span>
            </li>
          ))}
        </ul>
      )}
      {raccourcie && <p class="discret">{LISTE_RACCOURCIE}</p>}
    </section>
  );
}

function Aujourdhui() {
  const j = jour.value;
  if (j.phase === 'chargement') return <p class="discret">Chargement du contrôle…</p>;
  if (j.phase === 'erreur') {
    return (
      <div class="pile">
        <p class="erreur" role="alert">Le contrôle n'a pas pu être lu : {j.message}</p>
        <div><button type="button" onClick={() => void chargerJour()}>Réessayer</button></div>
      </div>
    );
  }
  const c = j.valeur;
  const t = c.totaux;
  return (
    <>
      <div class="controle-compteurs">
        <div class="controle-compteur"><span>Annulations</span><strong class="montant">{t.annulationsNombre}</strong><span class="montant">{m(t.annulationsMontant)}</span></div>
        <div class="controle-compteur"><span>Remises</span><strong class="montant">{t.remisesNombre}</strong><span class="montant">{m(t.remisesMontant)}</span></div>
        <div class="controle-compteur"><span>Casse</span><strong class="montant">{t.cassesNombre}</strong><span class="montant">{coutCasse(t.cassesCout, !t.cassesCoutIncomplet, devise.value)}</span></div>
      </div>
      <Liste
        titre="Annulations"
        vide="Aucune annulation aujourd'hui."
        raccourcie={estRaccourcie(t.annulationsNombre, c.annulations.length)}
        lignes={c.annulations.map((a) => ({ heure: a.voidedAt, texte: texteAnnulation(a.receiptNumber, a.voidReason), qui: quiAnnule(a.annulePar, a.venduPar), montant: m(a.total) }))}
      />
      <Liste
        titre="Remises"
        vide="Aucune remise aujourd'hui."
        raccourcie={estRaccourcie(t.remisesNombre, c.remises.length)}
        lignes={c.remises.map((r) => ({ heure: r.soldAt, texte: texteRemise(r.receiptNumber, r.taux), qui: r.venduPar, montant: `− ${m(r.discount)}` }))}
      />
      <Liste
        titre="Casse"
        vide="Aucune casse déclarée aujourd'hui."
        raccourcie={estRaccourcie(t.cassesNombre, c.casses.length)}
        lignes={c.casses.map((k) => ({ heure: k.survenueLe, texte: texteCasse(k.article, k.quantite, k.motif), qui: k.declareePar, montant: coutCasse(k.cout, k.coutComplet, devise.value) }))}
      />
    </>
  );
}

function Equipe() {
  const e = equipe.value;
  return (
    <>
      <div class="controle-mois">
        <button type="button" onClick={() => changerMois(-1)}>Mois précédent</button>
        <h2 aria-live="polite">{libelleMois(mois.value)}</h2>
        <button type="button" onClick={() => changerMois(1)}>Mois suivant</button>
      </div>
      {e.phase === 'chargement' && <p class="discret">Chargement du comparatif…</p>}
      {e.phase === 'erreur' && (
        <div class="pile">
          <p class="erreur" role="alert">Le comparatif n'a pas pu être lu : {e.message}</p>
          <div><button type="button" onClick={() => void chargerEquipe()}>Réessayer</button></div>
        </div>
      )}
      {e.phase === 'pret' && e.valeur.length === 0 && (
        <p class="discret">Aucune vente sur ce mois. Dès qu'une caisse encaisse ou se clôture, la personne qui la tenait apparaît ici.</p>
      )}
      {e.phase === 'pret' && e.valeur.length > 0 && (
        <>
          <p class="controle-resume montant">{resumeEquipe(e.valeur, devise.value)}</p>
          <div class="controle-tableau-cadre">
            <table class="controle-tableau">
              <thead>
                <tr>
                  <th scope="col">Employé</th>
                  <th scope="col">Encaissé</th>
                  <th scope="col">Part</th>
                  <th scope="col">Ventes</th>
                  <th scope="col">Panier moyen</th>
                  <th scope="col">Annulations</th>
                  <th scope="col">Écart moyen</th>
                </tr>
              </thead>
              <tbody>
                {e.valeur.map((l) => (
                  <tr key={l.userId}>
                    <th scope="row"><span class="controle-rang">{l.rang}</span> {l.nom}</th>
                    <td class="montant">{m(l.chiffre)}</td>
                    <td class="montant">{formaterQuantite(l.partDuChiffre)} %</td>
                    <td class="montant">{l.nombreVentes}</td>
                    <td class="montant">{m(l.panierMoyen)}</td>
                    <td class="montant">{l.annulations} ({formaterQuantite(l.tauxAnnulation)} %)</td>
                    <td class="montant">{l.ecartMoyen === null ? '—' : m(l.ecartMoyen)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </>
      )}
      <p class="fen-note">
        Une annulation est comptée pour la personne qui a émis le ticket, même si un responsable l'a annulé ensuite. L'écart de clôture est compté pour la personne qui tenait le tiroir : négatif, il manquait de l'argent.
      </p>
    </>
  );
}

export function Controle() {
  const espace = espaceCourant.value;
  const visible = fenetreVisible.value === 'controle';
  const permis = !!espace && aLeDroit(espace, 'settings.pos.manage');
  useEffect(() => oublierControle, [espace]);
  useEffect(() => {
    if (!visible || !permis) return;
    if (onglet.value === 'equipe' && equipeVisible.value) {
      void chargerEquipe();
      return;
    }
    void chargerJour();
    return suivreControle();
  }, [visible, espace, onglet.value]);
  if (!permis) {
    return (
      <div class="centre-fenetre">
        <p class="carte">Le contrôle de caisse est réservé aux responsables de l'espace.</p>
      </div>
    );
  }
  const surEquipe = onglet.value === 'equipe' && equipeVisible.value;
  return (
    <div class="fen controle">
      {equipeVisible.value && (
        <div class="fen-segments" role="tablist" aria-label="Contrôle">
          <button type="button" role="tab" aria-selected={!surEquipe} aria-pressed={!surEquipe} onClick={() => choisirOnglet('jour')}>Aujourd'hui</button>
          <button type="button" role="tab" aria-selected={surEquipe} aria-pressed={surEquipe} onClick={() => choisirOnglet('equipe')}>Équipe</button>
        </div>
      )}
      {surEquipe ? <Equipe /> : <Aujourdhui />}
    </div>
  );
}
