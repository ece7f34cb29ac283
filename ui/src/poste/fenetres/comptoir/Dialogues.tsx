// The counter's dialogs: a product's options, the sale's client, and cancelling a ticket.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { ListeTarif, ProduitCatalogue } from '../../../regles/vente/catalogue';
import { clientCorrespond } from '../../../regles/commun/recherche';
import { consigneOptions, legendeGroupe, optionsParDefaut, prixAvecOptions, toucherOption, verifierOptions } from '../../../regles/vente/prix';
import { depassementLimite } from '../../../regles/vente/totaux';
import { useFocusInitial } from '../../composants/focusInitial';
import { messageDe } from '../../donnees/joignable';
import { annulerTicket } from './encaissement';
import { ajouterAvecOptions } from './panier';
import { clientChoisi, clients, produitOptions, tarif, totaux } from './modele';
import { montant } from '../../racine/contexte';

function Voile({ titre, fermer, children }: { titre: string; fermer(): void; children: preact.ComponentChildren }) {
  const carte = useRef<HTMLDivElement>(null);
  const fermerCourant = useRef(fermer);
  fermerCourant.current = fermer;
  // The first field takes the focus (a scanner then types into it, not into the counter).
  useFocusInitial(carte, 'input, button');
  useEffect(() => {
    const echap = (e: KeyboardEvent) => e.key === 'Escape' && fermerCourant.current();
    document.addEventListener('keydown', echap);
    return () => document.removeEventListener('keydown', echap);
  }, []);
  return (
    <div class="voile" role="dialog" aria-modal="true" aria-label={titre} onClick={(e) => e.target === e.currentTarget && fermer()}>
      <div ref={carte} class="carte dialogue comptoir-dialogue">{children}</div>
    </div>
  );
}

const signe = (delta: number) => (delta > 0 ? `+${montant(delta)}` : `−${montant(-delta)}`);

/** The options of a product (the counter's and the bill's): `ajouter` answers the refusal, or null. */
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

export function DialogueOptions({ produit }: { produit: ProduitCatalogue }) {
  return (
    <ChoixOptions
      produit={produit}
      tarif={tarif.value}
      ajouter={(choix, note) => ajouterAvecOptions(produit, choix, note)}
      fermer={() => (produitOptions.value = null)}
    />
  );
}

export function DialogueClient({ fermer }: { fermer(): void }) {
  const [texte, setTexte] = useState('');
  const total = totaux.value.total;
  const tous = clients.value;
  const trouves = tous.filter((c) => clientCorrespond(c, texte));
  const choisir = (id: string | null) => {
    clientChoisi.value = id;
    fermer();
  };
  return (
    <Voile titre="Client de la vente" fermer={fermer}>
      <h2>Client de la vente</h2>
      <p class="discret">Recherchez par nom ou par téléphone.</p>
      <input type="search" aria-label="Rechercher un client" placeholder="Rechercher un client" value={texte} onInput={(e) => setTexte(e.currentTarget.value)} />
      <ul class="clients-liste">
        {trouves.map((c) => {
          const depasse = depassementLimite(c, total, true);
          return (
            <li key={c.id}>
              <button type="button" class={c.id === clientChoisi.value ? 'client choisi' : 'client'} onClick={() => choisir(c.id)}>
                <span class="client-nom">{c.name}</span>
                {c.phone && <span class="discret">{c.phone}</span>}
                {c.solde > 0 && <span class="montant">Doit {montant(c.solde)}</span>}
                {depasse > 0 && <span class="erreur">Limite dépassée de {montant(depasse)}</span>}
              </button>
            </li>
          );
        })}
      </ul>
      {trouves.length === 0 && (
        <p class="discret">{tous.length === 0 ? 'Aucun client dans cet espace. Les fiches se créent sur Quillmark web.' : 'Aucun client ne correspond.'}</p>
      )}
      <div class="dialogue-boutons">
        <button type="button" onClick={() => choisir(null)}>Sans client</button>
        <button type="button" onClick={fermer}>Fermer</button>
      </div>
    </Voile>
  );
}

export function DialogueAnnulation({ numero, fermer }: { numero: string; fermer(): void }) {
  const [motif, setMotif] = useState('');
  const [occupe, setOccupe] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);
  const confirmer = async () => {
    setOccupe(true);
    setErreur(null);
    try {
      await annulerTicket(motif);
      fermer();
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setOccupe(false);
    }
  };
  return (
    <Voile titre={`Annuler le ticket ${numero} ?`} fermer={() => !occupe && fermer()}>
      <h2>Annuler le ticket {numero} ?</h2>
      <p>La vente sort du chiffre de la caisse et le stock revient. L'annulation reste visible au journal avec son motif.</p>
      <label>
        Motif de l'annulation
        <input value={motif} placeholder="Erreur de saisie, client parti…" onInput={(e) => setMotif(e.currentTarget.value)} />
      </label>
      {erreur && <p class="erreur" role="alert">{erreur}</p>}
      <div class="dialogue-boutons">
        <button type="button" disabled={occupe} onClick={fermer}>Garder le ticket</button>
        <button type="button" class="danger" disabled={occupe || motif.trim() === ''} onClick={() => void confirmer()}>Annuler le ticket</button>
      </div>
    </Voile>
  );
}
