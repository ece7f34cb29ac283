// The product sheets window: the list on the left, the chosen sheet on the right.

import { sousTitre, texteConditionnement } from '../../../regles/stock/catalogue';
import { texteMarge } from '../../../regles/stock/niveaux';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { ListeVirtuelle } from '../../composants/ListeVirtuelle';
import { produitsStock, quantites, stockLu } from '../../donnees/stockContexte';
import { EtatLecture, quantite, useStock } from '../stock/communs';
import { chercher, choisi, choisir, entree, fiche, lignes, recherche } from './modele';
import { montant } from '../../racine/contexte';

function Fiche() {
  const f = fiche.value;
  if (!f) return <p class="discret panneau-vide">Touchez un produit pour voir sa fiche, ou scannez son code-barres.</p>;
  const { produit: p, cout, marge } = f;
  return (
    <div class="panneau-produit">
      <h2>{p.name}</h2>
      <dl class="fiche">
        <dt>Prix de vente</dt>
        <dd class="nombre">{montant(p.unitPrice)}{p.unit ? ` · ${p.unit}` : ''}</dd>
        <dt>Coût retenu</dt>
        <dd class="nombre">{cout === null ? 'Inconnu' : montant(cout)}</dd>
        <dt>Marge</dt>
        <dd class="nombre">{marge === null ? '—' : texteMarge(marge)}</dd>
        <dt>En stock</dt>
        <dd class="nombre">{p.tracksStock ? quantite(quantites.value.get(p.id) ?? 0, p.unit) : 'Préparé à la commande'}</dd>
        <dt>Catégorie</dt>
        <dd>{p.categorie ?? 'Sans catégorie'}</dd>
        <dt>Référence</dt>
        <dd>{p.sku ?? '—'}</dd>
        <dt>Code-barres</dt>
        <dd class="nombre">{p.barcode ?? '—'}</dd>
        {p.tracksLots && (
          <>
            <dt>Lots</dt>
            <dd>Suivis (péremption)</dd>
          </>
        )}
      </dl>
      {p.conditionnements.length > 0 && (
        <table class="table-stock">
          <caption class="discret" style={{ textAlign: 'left' }}>Conditionnements</caption>
          <tbody>
            {p.conditionnements.map((c) => (
              <tr key={c.id}>
                <td>{texteConditionnement(c, p.unit)}</td>
                <td class="nombre">{c.vendable && c.prixVente !== null ? montant(c.prixVente) : 'Non vendu'}</td>
                <td class="nombre">{c.codeBarres ?? ''}</td>
                <td class="nombre">{c.prixAchat !== null ? `Achat ${montant(c.prixAchat)}` : ''}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <p class="note">Prix, coûts et conditionnements se modifient sur Quillmark web.</p>
    </div>
  );
}

export function Produits() {
  useStock('produits');
  return (
    <div class="fenetre-stock">
      <EtatLecture />
      {stockLu.value && (
        <div class="stock-colonnes">
          <section class="stock-liste" aria-label="Produits">
            <div class="stock-filtres">
              <ChampRecherche
                classe="recherche"
                indication="Nom, référence, ou scanner un code-barres…"
                libelle="Rechercher un produit"
                valeur={recherche.value}
                surSaisie={chercher}
                surEntree={() => void entree()}
              />
            </div>
            {produitsStock.value.length === 0 ? (
              <p class="discret liste-vide">Aucun produit actif dans cet espace. Les fiches se créent sur Quillmark web.</p>
            ) : lignes.value.length === 0 ? (
              <p class="discret liste-vide">Aucun produit ne correspond.</p>
            ) : (
              <ListeVirtuelle
                etiquette="Produits"
                elements={lignes.value}
                hauteurLigne={64}
                cle={(p) => p.id}
                ligne={(p) => (
                  <button type="button" class={`stock-ligne${choisi.value === p.id ? ' choisie' : ''}`} aria-pressed={choisi.value === p.id} onClick={() => choisir(p.id)}>
                    <span class="stock-nom">
                      <strong>{p.name}</strong>
                      <small class="discret">{sousTitre(p)}</small>
                    </span>
                    <span class="nombre">{montant(p.unitPrice)}</span>
                  </button>
                )}
              />
            )}
          </section>
          <section class="stock-panneau" aria-label="Fiche produit">
            <Fiche />
          </section>
        </div>
      )}
    </div>
  );
}
