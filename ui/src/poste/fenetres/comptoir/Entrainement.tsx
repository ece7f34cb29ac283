// The training sale on screen: articles, cart, "Encaisser", the cash amounts, then the result.

import { useEffect } from 'preact/hooks';
import { formaterMontant, formaterQuantite } from '../../../regles/commun/montants';
import { NOTE_EXEMPLES } from '../../../regles/vente/entrainement';
import { monnaie, montantsProposes } from '../../../regles/vente/totaux';
import { VueTicket } from '../../impression/VueTicket';
import type { Espace } from '../../racine/espace';
import {
  ajouterArticle, articles, changerQuantiteEssai, commencerEntrainement, encaisserEssai, exemples, lignesEssai, payerEssai,
  phase, recommencer, recuEssai, resultat, terminerEntrainement, ticketAffiche, totalEssai,
} from './entrainement';
import './comptoir.css';

const f = (x: number) => formaterMontant(x, 'XAF');

export function VenteEntrainement({ espace, passer }: { espace: Espace | null; passer(): void }) {
  useEffect(() => {
    void commencerEntrainement(espace);
    return terminerEntrainement;
  }, [espace]);
  const total = totalEssai();
  return (
    <div class="entrainement">
      <p class="entrainement-bandeau" role="status">
        <strong>ENTRAÎNEMENT</strong> Vendez pour de faux : rien n'est enregistré, le stock ne bouge pas.
      </p>
      {exemples.value && <p class="discret">{NOTE_EXEMPLES}</p>}
      {phase.value === 'panier' && (
        <>
          <ul class="produits entrainement-articles">
            {articles.value.map((a) => (
              <li key={a.id} class="produit">
                <button type="button" class="produit-tuile" onClick={() => ajouterArticle(a)}>
                  <span class="produit-nom">{a.name}</span>
                  <span class="montant">{f(a.unitPrice)}</span>
                </button>
              </li>
            ))}
          </ul>
          <ul class="panier-lignes">
            {lignesEssai.value.map((l, i) => (
              <li key={l.productId} class="panier-ligne">
                <span class="panier-libelle">{l.productName}</span>
                <span class="panier-quantite">
                  <button type="button" aria-label={`Retirer un ${l.productName}`} onClick={() => changerQuantiteEssai(i, -1)}>−</button>
                  <span class="montant">{formaterQuantite(l.quantity)}</span>
                  <button type="button" aria-label={`Ajouter un ${l.productName}`} onClick={() => changerQuantiteEssai(i, 1)}>+</button>
                </span>
                <span class="montant panier-total-ligne">{f(l.quantity * l.unitPrice)}</span>
              </li>
            ))}
          </ul>
          <button type="button" class="principal encaisser" disabled={lignesEssai.value.length === 0} onClick={encaisserEssai}>
            Encaisser {f(total)}
          </button>
        </>
      )}
      {phase.value === 'especes' && (
        <>
          <p>Espèces · combien le client vous donne ?</p>
          <div class="entrainement-montants">
            {montantsProposes(total).map((x) => (
              <button type="button" key={x} class="montant" onClick={() => void payerEssai(x)}>
                {x === total ? `Le compte · ${f(x)}` : f(x)}
              </button>
            ))}
          </div>
        </>
      )}
      {phase.value === 'fini' && (
        <>
          <p class="monnaie grande">À rendre <span class="montant">{f(monnaie(recuEssai.value, total))}</span></p>
          {resultat.value && <p>{resultat.value}</p>}
          {ticketAffiche.value && <VueTicket document={ticketAffiche.value.document} colonnes={ticketAffiche.value.colonnes} />}
          <button type="button" onClick={recommencer}>Encore une vente d'essai</button>
        </>
      )}
      <button type="button" onClick={passer}>Passer l'entraînement</button>
    </div>
  );
}
