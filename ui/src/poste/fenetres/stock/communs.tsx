// Pieces the four stock windows share: the reading state of the stock context, the warehouse
// choice, amounts in the workspace currency.

import { useEffect } from 'preact/hooks';
import { formaterQuantiteStock } from '../../../regles/stock/catalogue';
import {
  assurerStock,
  chargementStock,
  chargerStock,
  choisirEntrepotStock,
  entrepotChoisi,
  entrepots,
  erreurStock,
  relireQuantites,
  sansEntrepot,
  stockLu,
  suivreQuantites,
} from '../../donnees/stockContexte';
import { fenetreVisible } from '../../accueil/fenetres';

import { enLigne } from '../../racine/reseau';
import './stock.css';

export const quantite = (q: number, unite?: string | null) => formaterQuantiteStock(q, unite);

export const SANS_ENTREPOT = 'Aucun entrepôt actif dans cette organisation. Les entrepôts se créent sur Quillmark web.';

/**
 * Reads the context when the window first shows, and the quantities again each time it comes back
 * to the front (sales at the counter move them meanwhile).
 */
export function useStock(id: string): void {
  const visible = fenetreVisible.value === id;
  useEffect(() => {
    if (!visible) return;
    if (stockLu.peek()) void relireQuantites();
    else assurerStock();
    return suivreQuantites();
  }, [visible]);
}

/** The read's failure with a retry, the offline banner, or the reading state; null when all is read. */
export function EtatLecture() {
  if (erreurStock.value) {
    return (
      <div class="note note-erreur" role="alert">
        <span>{erreurStock.value}</span>
        <button type="button" onClick={() => void chargerStock()} disabled={chargementStock.value}>Réessayer</button>
      </div>
    );
  }
  if (!enLigne.value) return <p class="note">Hors ligne : les quantités affichées datent de la dernière lecture. Seule la vente fonctionne sans connexion.</p>;
  if (!stockLu.value) return <p class="discret" aria-busy="true">Lecture du stock…</p>;
  if (sansEntrepot.value) return <p class="note">{SANS_ENTREPOT}</p>;
  return null;
}

export function ChoixEntrepot({ libelle = 'Entrepôt', surChoix }: { libelle?: string; surChoix?: (id: string) => void }) {
  if (entrepots.value.length <= 1) return null;
  return (
    <label class="choix-entrepot">
      <span>{libelle}</span>
      <select value={entrepotChoisi.value ?? ''} onChange={(e) => (surChoix ?? choisirEntrepotStock)(e.currentTarget.value)}>
        {entrepots.value.map((e) => (
          <option key={e.id} value={e.id}>{e.name}</option>
        ))}
      </select>
    </label>
  );
}
