// The counter's dialogs: a product's options, the sale's client, and cancelling a ticket.

import { useState } from 'preact/hooks';
import type { ProduitCatalogue } from '../../../regles/vente/catalogue';
import { clientCorrespond } from '../../../regles/commun/recherche';
import { depassementLimite } from '../../../regles/vente/totaux';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { ChoixOptions } from '../../composants/ChoixOptions';
import { Voile } from '../../composants/Voile';
import { messageDe } from '../../donnees/joignable';
import { annulerTicket } from './encaissement';
import { ajouterAvecOptions, fixerQuantiteLigne } from './panier';
import { PaveQuantite } from '../../composants/PaveQuantite';
import { formaterQuantite, lireMontant } from '../../../regles/commun/montants';
import type { LignePanier } from '../../../regles/vente/panier';
import { choisirClient, clientChoisi, clients, fermerOptions, tarif, totaux } from './modele';
import { montant } from '../../racine/contexte';

export function DialogueOptions({ produit }: { produit: ProduitCatalogue }) {
  return (
    <ChoixOptions
      produit={produit}
      tarif={tarif.value}
      ajouter={(choix, note) => ajouterAvecOptions(produit, choix, note)}
      fermer={fermerOptions}
    />
  );
}

export function DialogueClient({ fermer }: { fermer(): void }) {
  const [texte, setTexte] = useState('');
  const total = totaux.value.total;
  const tous = clients.value;
  const trouves = tous.filter((c) => clientCorrespond(c, texte));
  const choisir = (id: string | null) => {
    choisirClient(id);
    fermer();
  };
  return (
    <Voile titre="Client de la vente" fermer={fermer}>
      <h2>Client de la vente</h2>
      <p class="discret">Recherchez par nom ou par téléphone.</p>
      <ChampRecherche libelle="Rechercher un client" indication="Rechercher un client" valeur={texte} surSaisie={setTexte} />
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

/** A line's quantity typed on the keypad (24 bottles are one entry, not 24 touches). */
export function DialogueQuantite({ index, ligne, fermer }: { index: number; ligne: LignePanier; fermer(): void }) {
  const [saisie, setSaisie] = useState('');
  const [erreur, setErreur] = useState<string | null>(null);
  const nom = ligne.lineLabel || ligne.productName;
  const quantite = lireMontant(saisie);
  const valider = () => {
    const refus = fixerQuantiteLigne(index, quantite);
    if (refus) setErreur(refus);
    else fermer();
  };
  return (
    <Voile titre={`Quantité de ${nom}`} fermer={fermer}>
      <h2>Quantité de « {nom} »</h2>
      <label class="champ-court">
        {`Quantité (${formaterQuantite(ligne.quantity)} dans le panier)`}
        <input
          inputMode="decimal"
          value={saisie}
          placeholder={formaterQuantite(ligne.quantity)}
          onInput={(e) => { setSaisie(e.currentTarget.value); setErreur(null); }}
          onKeyDown={(e) => e.key === 'Enter' && quantite > 0 && valider()}
        />
      </label>
      <PaveQuantite saisie={saisie} surSaisie={(v) => { setSaisie(v); setErreur(null); }} />
      {erreur && <p class="erreur" role="alert">{erreur}</p>}
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer}>Annuler</button>
        <button type="button" class="principal" disabled={!(quantite > 0)} onClick={valider}>Valider</button>
      </div>
    </Voile>
  );
}
