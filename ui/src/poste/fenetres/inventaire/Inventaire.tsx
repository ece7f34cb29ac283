// The stock count window: opening a count, then products to count on the left, the entry and the
// counted lines on the right, validation and abandon at the bottom.

import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { dateHeureCourte } from '../../../regles/commun/dates';
import { sousTitre } from '../../../regles/stock/catalogue';
import { difference, texteSaisies } from '../../../regles/stock/comptage';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { Dialogue } from '../../composants/Dialogue';
import { ListeVirtuelle } from '../../composants/ListeVirtuelle';
import { PaveQuantite } from '../../composants/PaveQuantite';
import { produitsStock, stockLu } from '../../donnees/stockContexte';
import { fuseau, montant } from '../../racine/contexte';
import { ChoixEntrepot, EtatLecture, quantite, useStock } from '../stock/communs';
import {
  abandonDemande, abandonner, appliquerMonComptage, chargerComptage, chercher, choisi, comptage, comptageLu, demanderAbandon,
  divergences, enregistrer, entree, erreurComptage, erreurSaisie, libelle, ligneExistante, lignes, occupe, ouvrir, produitChoisi,
  recherche, recompter, restants, restantsFiltres, retirer, retourRecherche, saisie, saisirLibelle, saisirQuantite, selectionner,
  totaux, valider,
} from './modele';

function signe(d: number, unite: string): string {
  if (d === 0) return 'Juste';
  return d > 0 ? `+${quantite(d, unite)}` : `\u2212${quantite(-d, unite)}`;
}

function Ouverture() {
  return (
    <div class="carte inventaire-ouverture">
      <h2>Aucun comptage en cours</h2>
      <p>Le stock théorique de chaque produit est figé au moment où vous le comptez. À la validation, l'écart devient une correction tracée.</p>
      <ChoixEntrepot libelle="Entrepôt à compter" />
      <label>
        <span>Libellé (facultatif)</span>
        <input placeholder="Inventaire de fin de mois" value={libelle.value} onInput={(e) => saisirLibelle(e.currentTarget.value)} />
      </label>
      <button type="button" class="principal" disabled={occupe.value} onClick={() => void ouvrir()}>Ouvrir un comptage</button>
    </div>
  );
}

function Saisie() {
  const p = produitChoisi.value;
  const champ = useRef<HTMLInputElement>(null);
  // A scan or a touch selects the product: the next keys are its quantity. Focused before the frame
  // that shows the product, so that no key typed on seeing it lands in the search field.
  useLayoutEffect(() => champ.current?.focus(), [p?.id]);
  if (!p) return <p class="note">Scannez un produit, ou touchez-le dans la liste, puis tapez la quantité trouvée en rayon. Un rayon vide se compte 0.</p>;
  const deja = ligneExistante.value;
  return (
    <form
      class="correction"
      onSubmit={(e) => {
        e.preventDefault();
        void enregistrer();
      }}
    >
      <h3>{p.name}</h3>
      <p class="discret">{deja ? `Déjà compté : ${quantite(deja.compte, p.unit)} — la nouvelle saisie remplace l'ancienne.` : 'Pas encore compté.'}</p>
      <div class="saisie-pave">
        <div class="pile">
          <label class="pile">
            <span>Quantité comptée{p.unit ? ` (${p.unit})` : ''}</span>
            <input
              class="grand-champ nombre"
              inputMode="decimal"
              autoComplete="off"
              ref={champ}
              value={saisie.value}
              aria-invalid={!!erreurSaisie.value}
              onInput={(e) => saisirQuantite(e.currentTarget.value)}
            />
          </label>
          {erreurSaisie.value && <p class="erreur-champ" role="alert">{erreurSaisie.value}</p>}
          <div class="rangee">
            <button type="button" onClick={() => selectionner(null)}>Annuler</button>
            <button type="submit" class="principal" disabled={occupe.value}>Enregistrer la ligne</button>
          </div>
        </div>
        <PaveQuantite saisie={saisie.value} surSaisie={saisirQuantite} desactive={occupe.value} />
      </div>
    </form>
  );
}

function Comptes() {
  const liste = lignes.value;
  return (
    <section class="pile" aria-label="Lignes comptées">
      <h3 class="titre-liste">Comptés · {liste.length}</h3>
      {liste.length === 0 ? (
        <p class="discret">Aucune ligne comptée pour l'instant.</p>
      ) : (
        <ul class="lignes-comptees">
          {liste.map((l) => {
            const nom = l.nom ?? produitsStock.value.find((p) => p.id === l.productId)?.name ?? 'Produit retiré du catalogue';
            const d = difference(l);
            return (
              <li key={l.productId}>
                <button type="button" class="lien-ligne" onClick={() => selectionner(l.productId)}>
                  <strong>{nom}</strong>
                  <small class="discret nombre">Théorique {quantite(l.theorique, l.unit)} · compté {quantite(l.compte, l.unit)}</small>
                </button>
                <span class={`nombre ${d === 0 ? 'juste' : 'ecart'}`}>{signe(d, l.unit)}</span>
                <button type="button" aria-label={`Retirer ${nom}`} title="Retirer la ligne" disabled={occupe.value} onClick={() => void retirer(l.productId)}>✕</button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

function DialogueDivergence() {
  const d = divergences.value;
  if (!d) return null;
  const nomDe = (id: string) => lignes.value.find((l) => l.productId === id)?.nom ?? produitsStock.value.find((p) => p.id === id)?.name ?? 'Produit';
  const uniteDe = (id: string) => lignes.value.find((l) => l.productId === id)?.unit ?? '';
  return (
    <div class="voile" role="dialog" aria-modal="true" aria-label="Le stock a bougé pendant le comptage">
      <div class="carte dialogue dialogue-large">
        <h2>Le stock a bougé pendant le comptage</h2>
        <p>Des ventes ou des réceptions ont eu lieu depuis que ces produits ont été comptés.</p>
        <table class="table-stock">
          <thead>
            <tr>
              <th>Produit</th>
              <th class="nombre">Au comptage</th>
              <th class="nombre">Maintenant</th>
              <th class="nombre">Compté</th>
            </tr>
          </thead>
          <tbody>
            {d.map((x) => (
              <tr key={x.productId}>
                <td>{nomDe(x.productId)}</td>
                <td class="nombre">{quantite(x.theorique, uniteDe(x.productId))}</td>
                <td class="nombre">{quantite(x.actuel, uniteDe(x.productId))}</td>
                <td class="nombre">{quantite(x.compte, uniteDe(x.productId))}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <p class="discret">« Appliquer mon comptage » fixe le stock à la quantité comptée. « Recompter » retire ces lignes : scannez-les de nouveau.</p>
        <div class="dialogue-boutons">
          <button type="button" disabled={occupe.value} onClick={() => void recompter()}>Recompter ces produits</button>
          <button type="button" class="principal" disabled={occupe.value} onClick={() => void appliquerMonComptage()}>Appliquer mon comptage</button>
        </div>
      </div>
    </div>
  );
}

function ComptageOuvert() {
  const c = comptage.value!;
  const t = totaux.value;
  const champ = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (retourRecherche.value > 0) champ.current?.focus();
  }, [retourRecherche.value]);
  const videRestants = restants.value.length === 0 ? 'Tous les produits ont été comptés.' : 'Aucun produit restant ne correspond.';
  return (
    <>
      <header class="inventaire-tete">
        <div>
          <h2>{c.label ?? 'Comptage en cours'}{c.warehouseName ? ` · ${c.warehouseName}` : ''}</h2>
          <p class="discret">Ouvert le {dateHeureCourte(c.openedAt, fuseau.value)}</p>
        </div>
        <dl class="compteurs">
          <div><dt>Lignes comptées</dt><dd>{t.comptees}</dd></div>
          <div><dt>Produits restants</dt><dd>{t.restants}</dd></div>
          <div><dt>Lignes avec écart</dt><dd>{t.ecarts}</dd></div>
          <div><dt>Valeur des écarts</dt><dd>{montant(t.valeurEcarts)}</dd></div>
        </dl>
      </header>
      <div class="stock-colonnes">
        <section class="stock-liste" aria-label="Produits à compter">
          <ChampRecherche
            champ={champ}
            classe="recherche"
            indication="Scanner ou chercher un produit…"
            libelle="Scanner ou chercher un produit"
            valeur={recherche.value}
            surSaisie={chercher}
            surEntree={() => void entree()}
          />
          <h3 class="titre-liste">À compter · {restantsFiltres.value.length}</h3>
          {restantsFiltres.value.length === 0 ? (
            <p class="discret liste-vide">{videRestants}</p>
          ) : (
            <ListeVirtuelle
              etiquette="À compter"
              elements={restantsFiltres.value}
              hauteurLigne={60}
              cle={(p) => p.id}
              ligne={(p) => (
                <button type="button" class={`stock-ligne${choisi.value === p.id ? ' choisie' : ''}`} aria-pressed={choisi.value === p.id} onClick={() => selectionner(p.id)}>
                  <span class="stock-nom">
                    <strong>{p.name}</strong>
                    <small class="discret">{sousTitre(p)}</small>
                  </span>
                </button>
              )}
            />
          )}
        </section>
        <section class="stock-panneau" aria-label="Saisie du comptage">
          <Saisie />
          <Comptes />
        </section>
      </div>
      <footer class="pied-fenetre">
        <span class="discret">Les produits non comptés gardent leur stock actuel.</span>
        <span class="espaceur" />
        <button type="button" class="discret-danger" disabled={occupe.value} onClick={() => demanderAbandon(true)}>Abandonner le comptage</button>
        <button type="button" class="principal" disabled={occupe.value || lignes.value.length === 0} onClick={() => void valider()}>Valider le comptage</button>
      </footer>
      <DialogueDivergence />
      {abandonDemande.value && (
        <Dialogue
          titre="Abandonner ce comptage ?"
          confirmer="Abandonner"
          annuler="Continuer le comptage"
          danger
          occupe={occupe.value}
          surConfirmer={() => void abandonner()}
          surAnnuler={() => demanderAbandon(false)}
        >
          <p>Les lignes saisies sont abandonnées ; le stock n'est pas modifié.</p>
          <p class="discret">{texteSaisies(lignes.value.length)}</p>
        </Dialogue>
      )}
    </>
  );
}

export function Inventaire() {
  useStock('inventaire');
  useEffect(() => void chargerComptage(), []);
  return (
    <div class="fenetre-stock">
      <EtatLecture />
      {erreurComptage.value && (
        <div class="note note-erreur" role="alert">
          <span>{erreurComptage.value}</span>
          <button type="button" onClick={() => void chargerComptage()}>Réessayer</button>
        </div>
      )}
      {stockLu.value && comptageLu.value && (comptage.value ? <ComptageOuvert /> : <Ouverture />)}
    </div>
  );
}

