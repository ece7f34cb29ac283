// A product's options, chosen at the counter and on a table's bill alike.

import { useState } from 'preact/hooks';
import type { ListeTarif, ProduitCatalogue } from '../../regles/vente/catalogue';
import { consigneOptions, legendeGroupe, optionsParDefaut, prixAvecOptions, toucherOption, verifierOptions } from '../../regles/vente/prix';
import { montant } from '../racine/contexte';
import { Voile } from './Voile';
import './choix-options.css';

const signe = (delta: number) => (delta > 0 ? `+${montant(delta)}` : `−${montant(-delta)}`);

/** `ajouter` answers the refusal, or null. */
export function ChoixOptions(p: {
  produit: ProduitCatalogue;
  tarif: ListeTarif | null;
  ajouter(choix: readonly string[], note: string): string | null;
  fermer(): void;
}) {
  const { produit, fermer } = p;
  const [choix, setChoix] = useState<string[]>(() => optionsParDefaut(produit));
  const [note, setNote] = useState('');
  const [refus, setRefus] = useState<string | null>(null);
  const probleme = verifierOptions(produit, choix);
  const prix = prixAvecOptions(produit, choix, p.tarif);
  const ajouter = () => setRefus(p.ajouter(choix, note));
  return (
    <Voile titre={produit.name} fermer={fermer}>
      <h2>{produit.name}</h2>
      <p class="discret">{consigneOptions(produit)}</p>
      <div class="options-groupes">
        {produit.optionGroups.map((g) => (
          <fieldset key={g.id} class="options-groupe">
            <legend>
              {g.name} <small class="discret">{legendeGroupe(g)}</small>
            </legend>
            <div class="options-choix">
              {g.options.map((o) => (
                <button
                  type="button"
                  key={o.id}
                  class={choix.includes(o.id) ? 'option choisie' : 'option'}
                  aria-pressed={choix.includes(o.id)}
                  onClick={() => setChoix(toucherOption(produit, choix, o.id))}
                >
                  {o.name}
                  {o.priceDelta !== 0 && <span class="montant"> {signe(o.priceDelta)}</span>}
                </button>
              ))}
            </div>
          </fieldset>
        ))}
      </div>
      <label>
        Note pour la cuisine
        <input value={note} maxLength={140} placeholder="Sans oignons, bien cuit…" onInput={(e) => setNote(e.currentTarget.value)} />
      </label>
      {(refus ?? probleme ?? (prix.ok ? null : prix.message)) && <p class="erreur" role="alert">{refus ?? probleme ?? (prix.ok ? '' : prix.message)}</p>}
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer}>Annuler</button>
        <button type="button" class="principal" disabled={probleme !== null || !prix.ok} onClick={ajouter}>
          Ajouter {prix.ok ? montant(prix.valeur) : ''}
        </button>
      </div>
    </Voile>
  );
}
