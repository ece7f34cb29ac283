// The stock window: the list of levels on the left, the chosen product and its correction on the right.

import { useEffect } from 'preact/hooks';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { Dialogue } from '../../composants/Dialogue';
import { ListeVirtuelle } from '../../composants/ListeVirtuelle';
import { PaveQuantite } from '../../composants/PaveQuantite';
import { sousTitre } from '../../../regles/stock/catalogue';
import { texteEcart } from '../../../regles/stock/niveaux';
import { nomEntrepot, sansEntrepot, stockLu } from '../../donnees/stockContexte';
import { ChoixEntrepot, EtatLecture, quantite, useStock } from './communs';
import {
  aRacheter, basculerARacheter, chercher, choisi, choisir, confirmation, confirmerCorrection, demanderCorrection, entree,
  erreurCorrection, ligneChoisie, lignes, messageVide, motif, nombreFaibles, occupe, peutCorriger, recherche, renoncerCorrection,
  saisieCorrection, saisirCorrection, saisirMotif, suivreProduitDemande, type LigneStock,
} from './modele';
import { montant } from '../../racine/contexte';

function Ligne({ l }: { l: LigneStock }) {
  const { produit: p, niveau: n } = l;
  return (
    <button type="button" class={`stock-ligne${choisi.value === p.id ? ' choisie' : ''}`} aria-pressed={choisi.value === p.id} onClick={() => choisir(p.id)}>
      <span class="stock-nom">
        <strong>{p.name}</strong>
        <small class="discret">{sousTitre(p)}</small>
      </span>
      {n.marque && <span class={`marque marque-${n.marque === 'Rupture' ? 'rupture' : 'faible'}`}>{n.marque}</span>}
      <span class="nombre">{quantite(n.quantite, p.unit)}</span>
    </button>
  );
}

function Correction() {
  const l = ligneChoisie.value!;
  if (!peutCorriger.value) return <p class="note">Votre rôle ne permet pas de corriger le stock.</p>;
  return (
    <form
      class="correction"
      onSubmit={(e) => {
        e.preventDefault();
        void demanderCorrection();
      }}
    >
      <h3>Correction</h3>
      <div class="saisie-pave">
        <div class="pile">
          <label class="pile">
            <span>Quantité réellement comptée{l.produit.unit ? ` (${l.produit.unit})` : ''}</span>
            <input class="grand-champ nombre" inputMode="decimal" autoComplete="off" value={saisieCorrection.value} onInput={(e) => saisirCorrection(e.currentTarget.value)} aria-invalid={!!erreurCorrection.value} />
          </label>
          {erreurCorrection.value && <p class="erreur-champ" role="alert">{erreurCorrection.value}</p>}
          <label class="pile">
            <span>Motif</span>
            <input placeholder="Motif (casse, vol, erreur de saisie…)" value={motif.value} onInput={(e) => saisirMotif(e.currentTarget.value)} />
          </label>
          <button type="submit" class="principal" disabled={occupe.value}>Corriger le stock</button>
        </div>
        <PaveQuantite saisie={saisieCorrection.value} surSaisie={saisirCorrection} desactive={occupe.value} />
      </div>
    </form>
  );
}

function Panneau() {
  const l = ligneChoisie.value;
  if (!l) return <p class="discret panneau-vide">Touchez un produit pour voir son stock et le corriger, ou scannez son code-barres.</p>;
  const { produit: p, niveau: n } = l;
  return (
    <div class="panneau-produit">
      <h2>{p.name}</h2>
      <p class="discret">{sousTitre(p)}</p>
      <dl class="fiche">
        <dt>En stock{nomEntrepot.value ? ` · ${nomEntrepot.value}` : ''}</dt>
        <dd class="nombre">
          {quantite(n.quantite, p.unit)} {n.marque && <span class={`marque marque-${n.marque === 'Rupture' ? 'rupture' : 'faible'}`}>{n.marque}</span>}
        </dd>
        <dt>Seuil d'alerte</dt>
        <dd class="nombre">{quantite(n.minimumQuantity, p.unit)}</dd>
        <dt>Coût retenu</dt>
        <dd class="nombre">{n.unitCost === null ? 'Inconnu' : montant(n.unitCost)}</dd>
        <dt>Valeur du stock</dt>
        <dd class="nombre">{montant(n.valeur)}</dd>
      </dl>
      {n.unitCost === null && <p class="note">Aucun prix d'achat connu : la valeur est estimée au prix de vente.</p>}
      <Correction />
    </div>
  );
}

function DialogueCorrection() {
  const c = confirmation.value;
  if (!c) return null;
  return (
    <Dialogue
      titre="Corriger le stock ?"
      confirmer="Corriger"
      annuler="Annuler"
      occupe={occupe.value}
      surConfirmer={() => void confirmerCorrection(quantite)}
      surAnnuler={renoncerCorrection}
    >
      <p>
        <strong>{c.produit.name}</strong>
        {nomEntrepot.value ? ` · ${nomEntrepot.value}` : ''}
      </p>
      <dl class="fiche">
        <dt>Stock actuel</dt>
        <dd class="nombre">{quantite(c.actuel, c.produit.unit)}</dd>
        <dt>Nouveau stock</dt>
        <dd class="nombre">{quantite(c.nouveau, c.produit.unit)}</dd>
        <dt>Écart enregistré</dt>
        <dd class="nombre">{texteEcart(c.ecart, (x) => quantite(x, c.produit.unit))}</dd>
      </dl>
      <p class="discret">Le stock est fixé à cette valeur et l'écart est tracé comme une correction.</p>
    </Dialogue>
  );
}

export function Stock() {
  useStock('stock');
  useEffect(() => suivreProduitDemande(), []);
  const faibles = nombreFaibles.value;
  return (
    <div class="fenetre-stock">
      <EtatLecture />
      {stockLu.value && !sansEntrepot.value && (
        <div class="stock-colonnes">
          <section class="stock-liste" aria-label="Niveaux de stock">
            <div class="stock-filtres">
              <ChampRecherche
                classe="recherche"
                indication="Rechercher, scanner un code-barres…"
                libelle="Rechercher un produit"
                valeur={recherche.value}
                surSaisie={chercher}
                surEntree={() => void entree()}
              />
              <button type="button" class="bascule-filtre" aria-pressed={aRacheter.value} onClick={basculerARacheter}>
                À racheter{faibles > 0 ? ` · ${faibles}` : ''}
              </button>
              <ChoixEntrepot />
            </div>
            {lignes.value.length === 0 ? (
              <p class="discret liste-vide">{messageVide.value}</p>
            ) : (
              <ListeVirtuelle etiquette="Produits" elements={lignes.value} hauteurLigne={64} cle={(l) => l.produit.id} ligne={(l) => <Ligne l={l} />} />
            )}
          </section>
          <section class="stock-panneau" aria-label="Produit choisi">
            <Panneau />
          </section>
        </div>
      )}
      <DialogueCorrection />
    </div>
  );
}
