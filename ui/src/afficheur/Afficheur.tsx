// The three screens of the customer display: welcome, the order as it fills, the cashed sale.

import { useEffect, useRef } from 'preact/hooks';
import { Logo } from '../theme/Logo';
import { formaterMontant, formaterQuantite } from '../regles/commun/montants';
import { texteArticles, texteReglement, type EtatAfficheur } from '../regles/afficheur/afficheur';
import { etatAffiche, nouvelles, numeroMessage } from './reception';

type Etat<P extends EtatAfficheur['phase']> = Extract<EtatAfficheur, { phase: P }>;

function Repos({ etat }: { etat: Etat<'repos'> }) {
  return (
    <div class="aff-repos">
      <Logo taille={148} />
      {etat.commerce ? (
        <>
          <h1 class="aff-titre">{etat.commerce}</h1>
          <p class="aff-bienvenue">Bienvenue</p>
        </>
      ) : (
        <h1 class="aff-titre">Bienvenue</h1>
      )}
    </div>
  );
}

function Vente({ etat, neuves }: { etat: Etat<'vente'>; neuves: boolean[] }) {
  const liste = useRef<HTMLOListElement>(null);
  useEffect(() => {
    const l = liste.current;
    if (l) l.scrollTop = l.scrollHeight;
  }, [etat]);
  const m = (x: number) => formaterMontant(x, etat.devise);
  return (
    <div class="aff-vente">
      <header class="aff-entete">
        <Logo taille={56} />
        <span class="aff-entete-nom">{etat.commerce || 'Votre commande'}</span>
      </header>
      <section class="aff-commande" aria-labelledby="aff-commande-titre">
        <h2 id="aff-commande-titre" class="aff-sous-titre">Votre commande</h2>
        <ol class="aff-lignes" ref={liste}>
          {etat.lignes.map((l, i) => (
            <li key={neuves[i] ? `${i}-${numeroMessage.value}` : i} class={neuves[i] ? 'aff-ligne aff-nouvelle' : 'aff-ligne'}>
              <span class="aff-quantite">{formaterQuantite(l.quantite)}</span>
              <span class="aff-libelle">
                {l.libelle}
                {l.detail && <small class="aff-detail">{l.detail}</small>}
                {l.quantite !== 1 && <small class="aff-detail">× {m(l.prixUnitaire)}</small>}
              </span>
              <span class="aff-montant">{m(l.total)}</span>
            </li>
          ))}
        </ol>
      </section>
      <aside class="aff-totaux">
        <p class="aff-articles">{texteArticles(etat.articles, formaterQuantite(etat.articles))}</p>
        {etat.remise > 0 && (
          <dl class="aff-sous-totaux">
            <div>
              <dt>Sous-total</dt>
              <dd>{m(etat.sousTotal)}</dd>
            </div>
            <div>
              <dt>Remise</dt>
              <dd>− {m(etat.remise)}</dd>
            </div>
          </dl>
        )}
        <div class="aff-a-payer">
          <span>Total à payer</span>
          <strong class="aff-total">{m(etat.total)}</strong>
        </div>
      </aside>
    </div>
  );
}

function Encaissee({ etat }: { etat: Etat<'encaissee'> }) {
  const m = (x: number) => formaterMontant(x, etat.devise);
  const especes = etat.moyen === 'cash' && etat.recu !== null;
  return (
    <div class="aff-encaissee">
      <Logo taille={96} />
      <h1 class="aff-merci">Merci de votre visite</h1>
      <dl class="aff-reglement">
        <div>
          <dt>Total</dt>
          <dd>{m(etat.total)}</dd>
        </div>
        {especes ? (
          <div>
            <dt>Reçu en espèces</dt>
            <dd>{m(etat.recu ?? 0)}</dd>
          </div>
        ) : (
          <div>
            <dt>Réglé</dt>
            <dd class="aff-moyen">{texteReglement(etat.moyen)}</dd>
          </div>
        )}
      </dl>
      {etat.moyen === 'cash' && etat.monnaie > 0 && (
        <div class="aff-monnaie">
          <span>Monnaie rendue</span>
          <strong>{m(etat.monnaie)}</strong>
        </div>
      )}
      {etat.numero && <p class="aff-numero">Ticket {etat.numero}</p>}
    </div>
  );
}

export function Afficheur() {
  const etat = etatAffiche.value;
  return (
    <main class="aff" data-phase={etat.phase}>
      {etat.phase === 'vente' ? (
        <Vente etat={etat} neuves={nouvelles.value} />
      ) : etat.phase === 'encaissee' ? (
        <Encaissee etat={etat} />
      ) : (
        <Repos etat={etat} />
      )}
    </main>
  );
}
