// The "Sauvegarde" section of the settings window, the workspace backup screen it opens, and the
// station backup block.

import { useEffect, useRef } from 'preact/hooks';
import { deNom } from '../../../../regles/commun/texte';
import { Dialogue } from '../../../composants/Dialogue';
import { espaceCourant } from '../../../racine/etat';
import { cleEspace } from '../../../racine/espace';
import { fuseau as fuseauEspace } from '../../../racine/contexte';
import {
  dateHeureLongue,
  FREQUENCES,
  libelleRetention,
  resumePoint,
  RETENTIONS,
  texteDerniereCopie,
  texteProchainPoint,
  type Frequence,
  type Point,
} from '../../../../regles/sauvegarde/sauvegarde';
import {
  bilan, choisirFichier, choisirFrequence, choisirModeRestauration, choisirRetention, choixFrequence, choixRetention,
  confirmationSaisie, confirmerRemplacement, confirmerRetourAuPoint, confirmerSuppression, copierBase, copierSurCePc, copies,
  copiesLues, demanderRetourAuPoint, demanderSuppression, ecranReglages, enregistrerFrequence, erreurFichier, espaceLu,
  exporterPoste, fermerEcranSauvegarde, fichier, lecture, lireCopiesPoste, lireSauvegardes, mode, nomEspace, nomSaisi, occupe,
  occupePoste, ouvrirEcranSauvegarde, peutRestaurer, pointARestaurer, pointASupprimer, points, programme, programmeModifie,
  remplacementDemande, renoncerRemplacement, renoncerRetourAuPoint, reprendrePoste, restaurerFichier, retirerFichier, saisirNom,
  sauvegarderMaintenant,
} from './modele';
import './sauvegarde.css';

const fuseau = () => fuseauEspace.value;

/** A button that opens the file chooser of a hidden input (JSON files only). */
function ChoixFichier(p: { libelle: string; disabled?: boolean; surFichier(f: File): void }) {
  const entree = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" disabled={p.disabled} onClick={() => entree.current?.click()}>{p.libelle}</button>
      <input
        ref={entree}
        type="file"
        accept=".json,application/json"
        hidden
        aria-label={p.libelle}
        onChange={(e) => {
          const f = e.currentTarget.files?.[0];
          e.currentTarget.value = '';
          if (f) p.surFichier(f);
        }}
      />
    </>
  );
}

function ConfirmationNom() {
  return (
    <label class="confirmation-nom">
      Retapez « {nomEspace.value} » pour confirmer
      <input type="text" autocomplete="off" spellcheck={false} value={nomSaisi.value} onInput={(e) => saisirNom(e.currentTarget.value)} />
    </label>
  );
}

// ----- the section in the settings list

export function SectionSauvegarde() {
  return (
    <section class="section-reglages" aria-labelledby="reglages-sauvegarde">
      <h2 id="reglages-sauvegarde">Sauvegarde</h2>
      <p class="discret">
        Les données {deNom(nomEspace.value)} (produits, stocks, ventes, clients…) : points pris dans Quillmark, copie écrite sur ce PC, et retour à un
        point ou à un fichier. Propriétaire et administrateur seulement.
      </p>
      <button type="button" class="principal" onClick={() => void ouvrirEcranSauvegarde()}>Sauvegarder ou restaurer l'espace</button>
      <BlocPoste />
    </section>
  );
}

function BlocPoste() {
  // The station copies every hour: read again whenever the block shows.
  useEffect(() => {
    void lireCopiesPoste();
  }, []);
  const o = occupePoste.value;
  return (
    <div class="bloc-poste" aria-labelledby="reglages-sauvegarde-poste">
      <h3 id="reglages-sauvegarde-poste">Sauvegarde du poste</h3>
      <p class="discret">
        Ce que ce PC garde et que Quillmark n'a pas encore : les ventes encaissées hors ligne, et les réglages de l'imprimante. Pour changer de PC,
        exportez-les ici puis reprenez le fichier sur le nouveau. Les codes PIN restent sur ce poste : chaque caissier recréera le sien.
      </p>
      {copiesLues.value && <p class="derniere-copie">{texteDerniereCopie(copies.value, fuseau())}</p>}
      <div class="rangee-boutons">
        <button type="button" disabled={o !== null} onClick={() => void exporterPoste()}>{o === 'export' ? 'Export…' : 'Exporter pour un autre PC'}</button>
        <ChoixFichier libelle="Reprendre un fichier de poste…" disabled={o !== null} surFichier={(f) => void reprendrePoste(f)} />
        <button type="button" disabled={o !== null} onClick={() => void copierBase()}>{o === 'copie' ? 'Copie…' : 'Copier la base maintenant'}</button>
      </div>
    </div>
  );
}

// ----- the workspace backup screen

function Programme() {
  const frequence = FREQUENCES.find((f) => f.id === choixFrequence.value) ?? FREQUENCES[0]!;
  const retentions = [...new Set<number>([...RETENTIONS, choixRetention.value])].sort((a, b) => a - b);
  const eteinte = choixFrequence.value === 'off';
  const prochain = texteProchainPoint({ ...programme.value, frequency: choixFrequence.value }, new Date(), fuseau());
  return (
    <section class="section-reglages" aria-labelledby="sauvegarde-auto">
      <h2 id="sauvegarde-auto">Sauvegarde automatique</h2>
      <div class="champs-programme">
        <label class="pile">
          Fréquence
          <select value={choixFrequence.value} onChange={(e) => choisirFrequence(e.currentTarget.value as Frequence)}>
            {FREQUENCES.map((f) => (
              <option key={f.id} value={f.id}>{f.libelle}</option>
            ))}
          </select>
          <small class="discret">{frequence.aide}</small>
        </label>
        <label class="pile">
          Points conservés
          <select disabled={eteinte} value={String(choixRetention.value)} onChange={(e) => choisirRetention(Number(e.currentTarget.value))}>
            {retentions.map((n) => (
              <option key={n} value={String(n)}>{libelleRetention(n)}</option>
            ))}
          </select>
          <small class="discret">Au-delà, les plus anciens points automatiques sont effacés. Les points manuels ne le sont jamais.</small>
        </label>
      </div>
      <p>{prochain}</p>
      <div class="rangee-boutons">
        <button type="button" disabled={!programmeModifie.value || occupe.value !== null} onClick={() => void enregistrerFrequence()}>
          Enregistrer la fréquence
        </button>
        <button type="button" class="principal" disabled={occupe.value !== null} onClick={() => void sauvegarderMaintenant()}>
          {occupe.value === 'creation' ? 'Sauvegarde…' : 'Sauvegarder maintenant'}
        </button>
      </div>
    </section>
  );
}

function LignePoint({ p }: { p: Point }) {
  const o = occupe.value;
  return (
    <li class="point">
      <div class="pile">
        <strong>{dateHeureLongue(p.createdAt, fuseau())}</strong>
        <span class="discret">{resumePoint(p)}</span>
      </div>
      <div class="rangee-boutons">
        <button type="button" disabled={o !== null} onClick={() => void copierSurCePc(p)}>{o === `copie:${p.id}` ? 'Copie…' : 'Copier sur ce PC'}</button>
        {peutRestaurer.value && (
          <button type="button" disabled={o !== null} onClick={() => demanderRetourAuPoint(p)}>Revenir à ce point</button>
        )}
        <button type="button" class="danger" disabled={o !== null} onClick={() => demanderSuppression(p)}>Supprimer</button>
      </div>
    </li>
  );
}

function Points() {
  return (
    <section class="section-reglages" aria-labelledby="sauvegarde-points">
      <h2 id="sauvegarde-points">Points de sauvegarde</h2>
      {points.value.length === 0 ? (
        <p class="discret">Aucun point pour l'instant. Créez-en un avec « Sauvegarder maintenant », ou programmez une fréquence.</p>
      ) : (
        <ul class="points">
          {points.value.map((p) => (
            <LignePoint key={p.id} p={p} />
          ))}
        </ul>
      )}
    </section>
  );
}

const MODES = [
  { id: 'merge', libelle: "Ajouter à l'espace", aide: "Complète l'espace sans rien écraser. C'est le mode d'un nouveau compte, et il se rejoue sans créer de doublons." },
  { id: 'replace', libelle: "Remplacer l'espace", aide: "Efface les données actuelles de l'espace et les remplace par celles du fichier. Un point de retour est pris juste avant." },
] as const;

function RestaurationFichier() {
  const f = fichier.value;
  return (
    <section class="section-reglages" aria-labelledby="sauvegarde-fichier">
      <h2 id="sauvegarde-fichier">Restaurer depuis un fichier</h2>
      <p class="discret">
        Choisissez une sauvegarde copiée sur ce PC ou sur une clé USB, y compris celle d'un ancien compte. Rien n'est écrit avant votre confirmation.
      </p>
      {!f && <div class="rangee-boutons"><ChoixFichier libelle="Choisir un fichier…" disabled={occupe.value !== null} surFichier={(x) => void choisirFichier(x, fuseau())} /></div>}
      {erreurFichier.value && <p class="erreur-fichier" role="alert">{erreurFichier.value}</p>}
      {f && (
        <div class="fichier-choisi">
          <p><strong>{f.apercu.titre}</strong></p>
          <p class="discret">{f.apercu.contenu}</p>
          {f.avertissement && <p class="note note-alerte" role="note">{f.avertissement}</p>}
          <fieldset class="modes">
            <legend>Comment restaurer</legend>
            {MODES.map((m) => (
              <label class="bascule" key={m.id}>
                <input type="radio" name="mode-restauration" value={m.id} checked={mode.value === m.id} onChange={() => choisirModeRestauration(m.id)} />
                <span class="pile">
                  {m.libelle}
                  <small class="discret">{m.aide}</small>
                </span>
              </label>
            ))}
          </fieldset>
          <div class="rangee-boutons">
            <button type="button" disabled={occupe.value !== null} onClick={retirerFichier}>Retirer le fichier</button>
            <button type="button" class="principal" disabled={occupe.value !== null} onClick={() => void restaurerFichier()}>
              {occupe.value === 'restauration' ? 'Restauration…' : 'Restaurer ces données'}
            </button>
          </div>
        </div>
      )}
    </section>
  );
}

function Resultat() {
  const b = bilan.value;
  const section = useRef<HTMLElement>(null);
  // The report shows where the restore was started from: bring it into view.
  useEffect(() => {
    if (b) section.current?.scrollIntoView?.({ block: 'start', behavior: 'smooth' });
  }, [b]);
  if (!b) return null;
  return (
    <section ref={section} class="section-reglages" aria-labelledby="sauvegarde-resultat">
      <h2 id="sauvegarde-resultat">Résultat de la restauration</h2>
      <p>
        {b.ajoutees.toLocaleString('fr-FR')} ligne(s) ajoutée(s), {b.ignorees.toLocaleString('fr-FR')} ignorée(s) — déjà présentes, ou rattachées à
        quelque chose qui n'existe pas dans cet espace.
      </p>
      {b.lignes.length > 0 && (
        <table class="bilan">
          <thead>
            <tr><th scope="col">Donnée</th><th scope="col">Ajoutées</th><th scope="col">Ignorées</th></tr>
          </thead>
          <tbody>
            {b.lignes.map((l) => (
              <tr key={l.table}>
                <th scope="row">{l.libelle}</th>
                <td>{l.ajoutees.toLocaleString('fr-FR')}</td>
                <td>{l.ignorees.toLocaleString('fr-FR')}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

function Questions() {
  const suppr = pointASupprimer.value;
  const retour = pointARestaurer.value;
  const enCours = occupe.value !== null;
  return (
    <>
      {suppr && (
        <Dialogue
          titre={`Supprimer le point du ${dateHeureLongue(suppr.createdAt, fuseau())} ?`}
          confirmer="Supprimer"
          annuler="Annuler"
          danger
          occupe={enCours}
          surConfirmer={() => void confirmerSuppression()}
          surAnnuler={() => demanderSuppression(null)}
        >
          <p>Le point disparaît de Quillmark. Une copie déjà écrite sur ce PC n'est pas touchée.</p>
        </Dialogue>
      )}
      {retour && (
        <Dialogue
          titre={`Revenir au point du ${dateHeureLongue(retour.createdAt, fuseau())} ?`}
          confirmer="Remplacer définitivement"
          annuler="Annuler"
          danger
          occupe={enCours}
          confirmationInactive={!confirmationSaisie.value}
          surConfirmer={() => void confirmerRetourAuPoint()}
          surAnnuler={renoncerRetourAuPoint}
        >
          <p>L'espace est remis exactement dans l'état de ce point : tout ce qui a été saisi depuis est effacé. Un point de retour est pris juste avant.</p>
          <ConfirmationNom />
        </Dialogue>
      )}
      {remplacementDemande.value && fichier.value && (
        <Dialogue
          titre={`Remplacer toutes les données de ${nomEspace.value} ?`}
          confirmer="Remplacer définitivement"
          annuler="Annuler"
          danger
          occupe={enCours}
          confirmationInactive={!confirmationSaisie.value}
          surConfirmer={() => void confirmerRemplacement()}
          surAnnuler={renoncerRemplacement}
        >
          <p>
            Produits, stocks, mouvements, ventes et historique de cet espace sont effacés puis remplacés par le contenu du fichier. Un point de retour
            est pris juste avant.
          </p>
          <ConfirmationNom />
        </Dialogue>
      )}
    </>
  );
}

export function EcranSauvegarde() {
  const e = espaceCourant.value;
  // Another workspace opened meanwhile: this screen's data belong to the previous one.
  useEffect(() => {
    if (e && espaceLu.value !== null && espaceLu.value !== cleEspace(e)) fermerEcranSauvegarde();
  }, [e]);
  const l = lecture.value;
  return (
    <div class="fenetre-contenu reglages ecran-sauvegarde">
      <div class="tete-sauvegarde">
        <button type="button" onClick={fermerEcranSauvegarde}>‹ Réglages du poste</button>
        <h1>Espace : {nomEspace.value}</h1>
      </div>
      <p>
        Les points de sauvegarde restent dans Quillmark : ils disparaîtraient avec le compte. La copie écrite sur ce PC vous appartient, et c'est la
        seule façon de repartir sur un nouveau compte. Gardez-en une hors du PC (clé USB, OneDrive).
      </p>
      {l.etat === 'lecture' && <p class="discret" role="status">Lecture des sauvegardes…</p>}
      {l.etat === 'erreur' && (
        <div class="note note-alerte" role="alert">
          <p>Sauvegardes illisibles : {l.message}</p>
          <button type="button" onClick={() => void lireSauvegardes()}>Réessayer</button>
        </div>
      )}
      {l.etat === 'pret' && (
        <>
          <Programme />
          <Points />
          {peutRestaurer.value && <RestaurationFichier />}
          <Resultat />
        </>
      )}
      <Questions />
    </div>
  );
}

export { ecranReglages };
