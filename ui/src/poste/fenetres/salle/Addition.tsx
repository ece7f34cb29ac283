// The bill: its menu and the pending order on the left, the lines, totals and actions in the
// middle, the kitchen panel on the right.

import { formaterQuantite } from '../../../regles/commun/montants';
import { produitCorrespond } from '../../../regles/commun/recherche';
import { prixUnitaire } from '../../../regles/vente/prix';
import { estPayable, LIBELLES_STATUT_LIGNE, tuileMenu } from '../../../regles/salle/salle';
import type { ProduitCatalogue } from '../../../regles/vente/catalogue';
import { LIBELLES_STATUT_ADDITION, type LigneCommande } from '../../donnees/salle';
import { aLeDroit } from '../../racine/espace';
import { espaceCourant } from '../../racine/etat';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { ChoixOptions } from '../../composants/ChoixOptions';
import {
  ajouterALAddition, ajouterAvecOptions, basculerDemande, changerQuantiteCommande, choisirTarifAddition, montrerPlan, toucherProduit,
} from './actions';
import { Cuisine } from './Cuisine';
import { DialoguesAddition } from './DialoguesAddition';
import {
  catalogue, chercherArticle, commande, detail, envoiEnCours, erreurCatalogue, fermerOptions, ouverte, ouvrirDialogue,
  plan, produitOptions, recherche, reserves, sessionSalle, tarifAddition, tarifs, totaux,
} from './modele';
import { montant as m } from '../../racine/contexte';
import { demanderRetrait } from './retrait';
import { demanderReglement } from './reglement';

function TuileMenu({ produit }: { produit: ProduitCatalogue }) {
  const enCommande = commande.value.filter((l) => l.productId === produit.id).reduce((s, l) => s + l.quantity, 0);
  const reserve = reserves.value.get(produit.id);
  const t = tuileMenu(produit, reserve === undefined ? [] : [reserve], enCommande);
  return (
    <li class="produit">
      <button type="button" class="produit-tuile" disabled={t.desactivee} onClick={() => toucherProduit(produit)}>
        <span class="produit-nom">{produit.name}</span>
        <span class="produit-pied">
          <span class="montant">{t.prefixePrix}{m(prixUnitaire(produit, tarifAddition.value))}</span>
          <span class={t.desactivee ? 'produit-statut epuise' : 'produit-statut'}>{t.texte}</span>
        </span>
      </button>
    </li>
  );
}

function Menu() {
  const texte = recherche.value;
  const visibles = catalogue.value.filter((p) => produitCorrespond(p, texte));
  const lignes = commande.value;
  return (
    <section class="addition-menu" aria-label="Commander">
      <ChampRecherche libelle="Chercher un article" indication="Chercher un article" valeur={texte} surSaisie={chercherArticle} />
      {erreurCatalogue.value && <p class="erreur">{erreurCatalogue.value}</p>}
      {visibles.length === 0 ? (
        <p class="discret">Aucun article ne correspond.</p>
      ) : (
        <ul class="produits">{visibles.slice(0, 200).map((p) => <TuileMenu key={p.id} produit={p} />)}</ul>
      )}
      <div class="a-commander">
        <h3>À commander</h3>
        {lignes.length === 0 ? (
          <p class="discret">Touchez un article pour le commander.</p>
        ) : (
          <ul class="panier-lignes">
            {lignes.map((l, i) => (
              <li key={i} class="panier-ligne">
                <div class="panier-libelle">
                  <span>{l.lineLabel || l.productName}</span>
                  {l.note && <small class="discret">{l.note}</small>}
                </div>
                <div class="panier-quantite">
                  <button type="button" aria-label={`Retirer un ${l.productName}`} onClick={() => changerQuantiteCommande(i, -1)}>−</button>
                  <span class="montant">{formaterQuantite(l.quantity)}</span>
                  <button type="button" aria-label={`Ajouter un ${l.productName}`} onClick={() => changerQuantiteCommande(i, 1)}>+</button>
                </div>
                <span class="montant panier-total-ligne">{m(l.quantity * l.unitPrice)}</span>
              </li>
            ))}
          </ul>
        )}
        <button type="button" class="principal" disabled={lignes.length === 0 || envoiEnCours.value} aria-busy={envoiEnCours.value} onClick={() => void ajouterALAddition()}>
          Ajouter à l'addition
        </button>
      </div>
    </section>
  );
}

function Ligne({ ligne }: { ligne: LigneCommande }) {
  const d = detail.value!;
  const etat = ligne.paidSaleId
    ? ligne.receiptNumber ? `Ticket ${ligne.receiptNumber}` : null
    : ligne.status !== 'envoyee'
      ? `${LIBELLES_STATUT_LIGNE[ligne.status]}${ligne.cancelReason ? ` — ${ligne.cancelReason}` : ''}`
      : null;
  const nom = ligne.lineLabel || ligne.productName;
  const retirable = ouverte.value && !ligne.paidSaleId && ['saisie', 'envoyee', 'servie'].includes(ligne.status);
  return (
    <li class="addition-ligne">
      <span class="montant addition-quantite">{formaterQuantite(ligne.quantity)} ×</span>
      <span class="addition-libelle">
        <span>{nom}</span>
        {ligne.note && <small class="discret">{ligne.note}</small>}
        {etat && <small class="discret">{etat}</small>}
      </span>
      <span class="montant">{m(ligne.totalValue)}</span>
      {retirable ? (
        <button type="button" class="addition-retirer" aria-label={`Retirer ${nom} de l'addition`} title={`Retirer ${nom} de l'addition`} onClick={() => void demanderRetrait(ligne.id)}>✕</button>
      ) : d.order.status === 'ouverte' ? <span /> : null}
    </li>
  );
}

function Lignes() {
  const lignes = detail.value!.lines;
  const aRegler = lignes.filter((l) => !l.paidSaleId && (l.status === 'saisie' || estPayable(l)));
  const reglees = lignes.filter((l) => !!l.paidSaleId);
  const autres = lignes.filter((l) => !l.paidSaleId && !['saisie', 'envoyee', 'servie'].includes(l.status));
  return (
    <div class="addition-listes">
      <h3>À régler</h3>
      {aRegler.length === 0 ? <p class="discret">Aucun article commandé.</p> : <ul>{aRegler.map((l) => <Ligne key={l.id} ligne={l} />)}</ul>}
      {reglees.length > 0 && (
        <>
          <h3>Réglé</h3>
          <ul>{reglees.map((l) => <Ligne key={l.id} ligne={l} />)}</ul>
        </>
      )}
      {autres.length > 0 && (
        <>
          <h3>Annulé, offert ou perdu</h3>
          <ul class="barrees">{autres.map((l) => <Ligne key={l.id} ligne={l} />)}</ul>
        </>
      )}
    </div>
  );
}

function Encaissement() {
  const d = detail.value!;
  const s = sessionSalle.value;
  if (!s) return <p class="fen-attention">Ouvrez une caisse depuis le Comptoir pour encaisser cette addition. Vous pouvez continuer à prendre la commande.</p>;
  if (d.order.warehouseId && s.warehouseId && d.order.warehouseId !== s.warehouseId) {
    const ici = d.order.warehouseName ?? d.order.warehouseId;
    return (
      <p class="fen-attention">
        Cette addition sort de l'entrepôt « {ici} » ; votre caisse est ouverte sur « {s.warehouseName ?? s.warehouseId} ». Encaissez-la depuis une caisse ouverte sur « {ici} ». Vous pouvez continuer à prendre la commande.
      </p>
    );
  }
  return (
    <button type="button" class="principal encaisser" disabled={totaux.value.payables.length === 0} onClick={demanderReglement}>
      Encaisser
    </button>
  );
}

function Actions() {
  const d = detail.value!;
  const autres = (plan.value?.orders ?? []).some((o) => o.id !== d.order.id);
  return (
    <div class="addition-actions">
      <button type="button" onClick={() => void basculerDemande()}>{d.order.billRequestedAt ? 'Retirer la demande' : 'Addition demandée'}</button>
      <button type="button" onClick={() => ouvrirDialogue({ nom: 'note', imprimerAuto: false })}>Note</button>
      <button type="button" onClick={() => ouvrirDialogue({ nom: 'transfert' })}>Transférer</button>
      {autres && <button type="button" onClick={() => ouvrirDialogue({ nom: 'fusion' })}>Fusionner</button>}
      <button type="button" class="danger" onClick={() => ouvrirDialogue({ nom: 'annulation' })}>Annuler l'addition</button>
    </div>
  );
}

export function Addition() {
  const d = detail.value!;
  const o = d.order;
  const t = totaux.value;
  const espace = espaceCourant.value;
  const vendeur = !!espace && aLeDroit(espace, 'pos.sell');
  const fermee = o.status !== 'ouverte';
  const infos = [o.waiterName, o.guestCount !== null ? `${o.guestCount} couverts` : '', o.warehouseName ?? ''].filter((x) => x !== '').join(' · ');
  return (
    <div class={fermee ? 'addition addition-close' : 'addition'}>
      {!fermee && vendeur && <Menu />}
      <section class="addition-corps" aria-label="Addition">
        <header class="addition-entete">
          <button type="button" onClick={() => montrerPlan()}>← Plan</button>
          <div>
            <h2>
              {o.tableLabel ? `Table ${o.tableLabel}` : 'Sans table'} <span class="discret">{o.code}</span>
              {fermee && <span class="etiquette">{LIBELLES_STATUT_ADDITION[o.status]}</span>}
              {o.billRequestedAt && <span class="etiquette etiquette-demande">Addition demandée</span>}
            </h2>
            <p class="discret">{infos}</p>
          </div>
        </header>
        {!fermee && tarifs.value.length > 0 && (
          <div class="comptoir-tarifs" role="group" aria-label="Tarif">
            <span>Tarif</span>
            <button type="button" aria-pressed={o.priceListId === null} onClick={() => void choisirTarifAddition(null)}>Prix carte</button>
            {tarifs.value.map((l) => (
              <button type="button" key={l.id} aria-pressed={o.priceListId === l.id} onClick={() => void choisirTarifAddition(l.id)}>{l.name}</button>
            ))}
          </div>
        )}
        {fermee && <p class="fen-attention">Cette addition est close{o.cancelReason ? ` (motif : ${o.cancelReason})` : ''}. Elle reste consultable.</p>}
        <Lignes />
        <dl class="totaux">
          <div><dt>Total</dt><dd class="montant">{m(t.sousTotal)}</dd></div>
          <div><dt>Déjà réglé</dt><dd class="montant">{m(t.paye)}</dd></div>
          <div class="total"><dt>Reste à payer</dt><dd class="montant">{m(t.reste)}</dd></div>
        </dl>
        {!fermee && <Actions />}
        {!fermee && vendeur && <Encaissement />}
      </section>
      {!fermee && <Cuisine />}
      {produitOptions.value && (
        <ChoixOptions
          key={produitOptions.value.id}
          produit={produitOptions.value}
          tarif={tarifAddition.value}
          ajouter={(choix, note) => ajouterAvecOptions(produitOptions.value!, choix, note)}
          fermer={fermerOptions}
        />
      )}
      <DialoguesAddition />
    </div>
  );
}
