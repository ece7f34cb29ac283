// The counter window: the catalogue on the left (search, price lists, tiles), the sale on the
// right (cart, totals, payment, "Encaisser"), or after a sale its receipt and what follows.

import { memo } from 'preact/compat';
import { useEffect, useRef, useState } from 'preact/hooks';
import { LIBELLES_MOYENS, type ProduitCatalogue } from '../../../regles/vente/catalogue';
import { tuileProduit } from '../../../regles/vente/demande';
import { formaterQuantite, grouperSaisie, lireMontant } from '../../../regles/commun/montants';
import { produitCorrespond } from '../../../regles/commun/recherche';
import { texteEmballage, type LignePanier } from '../../../regles/vente/panier';
import { prixUnitaire } from '../../../regles/vente/prix';
import { depassementLimite, indicationRemise, monnaie, remiseOfferte, texteBoutonClient } from '../../../regles/vente/totaux';
import { annulationAuComptoir } from '../../../regles/vente/vente';
import { ticketDeCaisse } from '../../../regles/impression/tickets';
import { VueTicket } from '../../impression/VueTicket';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { OuvertureCaisse } from '../../composants/OuvertureCaisse';
import { espaceCourant } from '../../racine/etat';
import { devise, fuseau, miseEnPage, montant as m, session } from '../../racine/contexte';
import { fenetreVisible } from '../../accueil/fenetres';
import { abandonnerChargement, banniereHorsLigne, chargerComptoir, ouvrirCaisse, suivreChangementsComptoir, suivreRetourReseau } from './chargement';
import { ajouterBillet, donneesActuelles, encaisser, reimprimer } from './encaissement';
import { changerQuantiteLigne, choisirTarif, plusPossible, retirerLigne, toucherProduit, validerCode } from './panier';
import { DialogueAnnulation, DialogueClient, DialogueOptions, DialogueQuantite } from './Dialogues';
import {
  changerRemise, chargement, chercher, choisirMoyen, clientDeLaVente, demande, encaissementEnCours, erreurPanneau, instantaneDu,
  lignes, ligneTouchee, moyen, nomLibre, noteVente, nouvelleVente, produitOptions, produits, quitterComptoir, recherche,
  recuSaisi, refusRemise, reglagesCaisse, remiseSaisie, resultatRetenu, saisirNomLibre, saisirNoteVente, saisirRecu, tarif,
  tarifs, totaux, venteFinie,
} from './modele';
import './comptoir.css';

/** An amount that may wrap between its number and a currency written after it. */
const coupable = (texte: string) => texte.replace(/[\u00a0\u202f](?=[^\d\u00a0\u202f]+$)/, ' ');

const PAR_PAGE = 48;

function Tuile({ produit }: { produit: ProduitCatalogue }) {
  const etat = tuileProduit(produit, demande.value);
  const [sansImage, setSansImage] = useState(false);
  return (
    <li class="produit">
      <button type="button" class="produit-tuile" disabled={etat.desactivee} onClick={() => toucherProduit(produit)}>
        {produit.imageUrl && !sansImage && <img src={produit.imageUrl} alt="" loading="lazy" onError={() => setSansImage(true)} />}
        <span class="produit-nom">{produit.name}</span>
        <span class="produit-pied">
          <span class="montant">{m(prixUnitaire(produit, tarif.value))}</span>
          {etat.statut && <span class={etat.desactivee ? 'produit-statut epuise' : 'produit-statut'}>{etat.statut}</span>}
        </span>
      </button>
      {produit.packagings.map((e) => (
        <button type="button" key={e.id} class="produit-emballage" disabled={etat.emballagesDesactives.get(e.id) === true} onClick={() => toucherProduit(produit, e)}>
          <span>{e.label}</span>
          <span class="montant">{m(e.salePrice)}</span>
        </button>
      ))}
    </li>
  );
}

function Catalogue({ champ }: { champ: { current: HTMLInputElement | null } }) {
  const texte = recherche.value;
  const visibles = produits.value.filter((p) => produitCorrespond(p, texte));
  const [limite, setLimite] = useState(PAR_PAGE);
  const fin = useRef<HTMLLIElement>(null);
  useEffect(() => setLimite(PAR_PAGE), [texte]);
  // A large catalogue is drawn a page at a time, the next page when the end of the list shows.
  useEffect(() => {
    const repere = fin.current;
    if (!repere || typeof IntersectionObserver === 'undefined') return;
    const o = new IntersectionObserver((e) => e.some((x) => x.isIntersecting) && setLimite((l) => l + PAR_PAGE), { rootMargin: '400px' });
    o.observe(repere);
    return () => o.disconnect();
  }, [limite, visibles.length]);
  return (
    <section class="comptoir-catalogue" aria-label="Catalogue">
      <div class="comptoir-recherche">
        <ChampRecherche
          champ={champ}
          libelle="Rechercher un produit ou scanner un code-barres"
          indication="Rechercher un produit ou scanner un code-barres"
          valeur={recherche.value}
          surSaisie={chercher}
          surEntree={validerCode}
        />
      </div>
      {tarifs.value.length > 0 && (
        <div class="comptoir-tarifs" role="group" aria-label="Tarif">
          <button type="button" aria-pressed={tarif.value === null} onClick={() => choisirTarif(null)}>Prix carte</button>
          {tarifs.value.map((l) => (
            <button type="button" key={l.id} aria-pressed={tarif.value?.id === l.id} onClick={() => choisirTarif(l)}>{l.name}</button>
          ))}
        </div>
      )}
      {visibles.length === 0 ? (
        <p class="discret comptoir-vide">{texte.trim() !== '' ? 'Aucun produit ne correspond.' : 'Aucun produit à vendre dans cet espace.'}</p>
      ) : (
        <ul class="produits">
          {visibles.slice(0, limite).map((p) => <Tuile key={p.id} produit={p} />)}
          {visibles.length > limite && <li ref={fin} class="produits-suite" aria-hidden="true" />}
        </ul>
      )}
    </section>
  );
}

// Lines and tiles are memoised: a touch re-renders the line it changed, not a cart of 250.
const LignePanierVue = memo(function LignePanierVue(
  { ligne, i, occupe, plus, quantite }: { ligne: LignePanier; i: number; occupe: boolean; plus: boolean; quantite(i: number): void },
) {
  const detail = [texteEmballage(ligne), ligne.note].filter(Boolean).join(' · ');
  const nom = ligne.lineLabel || ligne.productName;
  return (
    <li class="panier-ligne" data-ligne={i}>
      <div class="panier-tete">
        <div class="panier-libelle">
          <span>{nom}</span>
          {detail && <small class="discret">{detail}</small>}
        </div>
        <span class="montant panier-total-ligne">{m(ligne.quantity * ligne.unitPrice)}</span>
      </div>
      <small class="discret montant panier-prix">{formaterQuantite(ligne.quantity)} × {m(ligne.unitPrice)}</small>
      <div class="panier-quantite">
        <button type="button" class="panier-retirer" aria-label={`Retirer la ligne ${nom}`} disabled={occupe} onClick={() => retirerLigne(i)}>✕</button>
        <button type="button" aria-label={`Retirer un ${ligne.productName}`} disabled={occupe} onClick={() => changerQuantiteLigne(i, -1)}>−</button>
        <button type="button" class="montant panier-nombre" aria-label={`Quantité de ${nom} : ${formaterQuantite(ligne.quantity)}`} disabled={occupe} onClick={() => quantite(i)}>
          {formaterQuantite(ligne.quantity)}
        </button>
        <button type="button" aria-label={`Ajouter un ${ligne.productName}`} disabled={occupe || !plus} onClick={() => changerQuantiteLigne(i, 1)}>+</button>
      </div>
    </li>
  );
});

function LignesPanier() {
  const l = lignes.value;
  const occupe = encaissementEnCours.value;
  void demande.value;
  const liste = useRef<HTMLUListElement>(null);
  const [saisie, setSaisie] = useState<number | null>(null);
  const touchee = ligneTouchee.value;
  // The line just added or changed stays in view, wherever it is in a long cart.
  useEffect(() => {
    if (!touchee) return;
    liste.current?.querySelector(`[data-ligne="${touchee.index}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [touchee]);
  if (l.length === 0) return <p class="discret panier-vide">Touchez un article pour commencer la vente.</p>;
  return (
    <>
      <ul class="panier-lignes" ref={liste}>
        {l.map((ligne, i) => <LignePanierVue key={i} ligne={ligne} i={i} occupe={occupe} plus={plusPossible(ligne)} quantite={setSaisie} />)}
      </ul>
      {saisie !== null && l[saisie] && <DialogueQuantite index={saisie} ligne={l[saisie]!} fermer={() => setSaisie(null)} />}
    </>
  );
}

function Paiement() {
  const [dialogueClient, setDialogueClient] = useState(false);
  const r = reglagesCaisse.value;
  const t = totaux.value;
  const espace = espaceCourant.value;
  const vide = lignes.value.length === 0;
  const client = clientDeLaVente.value;
  const recu = lireMontant(recuSaisi.value);
  const depasse = client ? depassementLimite(client, t.total, moyen.value === 'credit') : 0;
  const remise = remiseOfferte(espace?.kind === 'org' ? espace.role : null, r);
  return (
    <div class="paiement">
      <dl class="totaux">
        <div class="sous-total"><dt>Sous-total</dt><dd class="montant">{m(t.sousTotal)}</dd></div>
        {t.remise > 0 && <div class="sous-total"><dt>Remise</dt><dd class="montant">- {m(t.remise)}</dd></div>}
        <div class="total"><dt>Total</dt><dd class="montant">{m(t.total)}</dd></div>
      </dl>
      <div class="paiement-rangee">
        {remise && (
          <label class="champ-court">
            Remise
            <input inputMode="decimal" disabled={vide} aria-invalid={refusRemise.value !== null} value={remiseSaisie.value} placeholder={indicationRemise(t.sousTotal, r.maxDiscountPercent, devise.value)} onInput={(e) => changerRemise(e.currentTarget.value)} onBlur={(e) => changerRemise(grouperSaisie(e.currentTarget.value))} />
          </label>
        )}
        <button type="button" class="bouton-client" onClick={() => setDialogueClient(true)}>
          {texteBoutonClient(moyen.value, r, client?.name ?? null)}
        </button>
      </div>
      {remise && refusRemise.value && <p class="erreur">{refusRemise.value}</p>}
      {depasse > 0 && <p class="erreur">Limite dépassée de {m(depasse)}</p>}
      <div class="paiement-rangee">
        {!client && <input aria-label="Nom sur le ticket (facultatif)" placeholder="Nom sur le ticket (facultatif)" value={nomLibre.value} onInput={(e) => saisirNomLibre(e.currentTarget.value)} />}
        <input aria-label="Note de la vente" placeholder="Note (facultatif)" value={noteVente.value} onInput={(e) => saisirNoteVente(e.currentTarget.value)} />
      </div>
      <div class="moyens" role="group" aria-label="Moyen de paiement">
        {r.paymentMethods.map((id) => (
          <button type="button" key={id} aria-pressed={moyen.value === id} onClick={() => choisirMoyen(id)}>{LIBELLES_MOYENS[id]}</button>
        ))}
      </div>
      {moyen.value === 'cash' && (
        <div class="especes">
          <label class="champ-court">
            Espèces reçues
            <input inputMode="decimal" value={recuSaisi.value} onInput={(e) => saisirRecu(e.currentTarget.value)} onBlur={(e) => saisirRecu(grouperSaisie(e.currentTarget.value))} />
          </label>
          <button type="button" disabled={vide} onClick={() => saisirRecu(grouperSaisie(String(t.total)))}>Montant exact</button>
          {[5000, 10000].map((x) => (
            <button type="button" key={x} class="montant" title={`Ajoute ${m(x)} au montant reçu`} onClick={() => ajouterBillet(x)}>{`+\u00a0${coupable(m(x))}`}</button>
          ))}
        </div>
      )}
      {moyen.value === 'cash' && recu > 0 && (recu < t.total ? (
        <p class="monnaie manque">Reste à payer <span class="montant">{m(t.total - recu)}</span></p>
      ) : (
        <p class="monnaie">Monnaie à rendre <span class="montant">{m(monnaie(recu, t.total))}</span></p>
      ))}
      {erreurPanneau.value && erreurPanneau.value !== refusRemise.value && <p class="erreur" role="alert">{erreurPanneau.value}</p>}
      <button
        type="button"
        class={encaissementEnCours.value ? 'principal encaisser occupe' : 'principal encaisser'}
        aria-busy={encaissementEnCours.value}
        disabled={vide || encaissementEnCours.value}
        onClick={() => void encaisser()}
      >
        Encaisser {m(t.total)}
      </button>
      {dialogueClient && <DialogueClient fermer={() => setDialogueClient(false)} />}
    </div>
  );
}

function ApresVente() {
  const fin = venteFinie.value;
  const [annulation, setAnnulation] = useState(false);
  if (!fin) return null;
  const espace = espaceCourant.value;
  const mise = miseEnPage();
  const annulable =
    !fin.annulee &&
    espace !== null &&
    annulationAuComptoir(fin.saleId, espace.kind === 'org' ? { kind: 'org', role: espace.role } : { kind: 'personal' }, reglagesCaisse.value);
  return (
    <div class="apres-vente">
      <div class="apres-vente-tete">
        <div>
          <h2>Vente encaissée</h2>
          {fin.sessionCode && <p class="discret">Caisse {fin.sessionCode}</p>}
        </div>
        {/* Up here, away from where "Encaisser" was, and only after a moment: a second touch on
            "Encaisser" does not end the result. */}
        <button type="button" class="principal" disabled={resultatRetenu.value} onClick={nouvelleVente}>Nouvelle vente</button>
      </div>
      {fin.monnaie > 0 && (
        <p class="monnaie grande">Monnaie à rendre <span class="montant">{m(fin.monnaie)}</span></p>
      )}
      <div class="apres-vente-boutons">
        <button type="button" onClick={() => void reimprimer()}>Imprimer le ticket</button>
        {annulable && <button type="button" class="danger" disabled={resultatRetenu.value} onClick={() => setAnnulation(true)}>Annuler ce ticket</button>}
      </div>
      <div class="apres-vente-ticket">
        <VueTicket document={ticketDeCaisse(donneesActuelles(fin, false), mise)} colonnes={mise.colonnes} />
      </div>
      {annulation && <DialogueAnnulation numero={fin.affiche} fermer={() => setAnnulation(false)} />}
    </div>
  );
}

function OuvertureCaisseComptoir() {
  if (instantaneDu.value !== null) {
    return (
      <div class="centre-fenetre">
        <p class="carte">Aucune caisse ouverte n'est connue sur ce poste, et l'ouverture demande le réseau. Ouvrez la caisse dès que la connexion revient.</p>
      </div>
    );
  }
  const defaut = reglagesCaisse.value.defaultFloat;
  return (
    <div class="centre-fenetre">
      <OuvertureCaisse
        titre="Aucune caisse ouverte"
        texte="Comptez le fond de caisse posé dans le tiroir, puis ouvrez la caisse pour commencer à vendre."
        fondInitial={defaut > 0 ? String(defaut) : ''}
        ouvrir={ouvrirCaisse}
      />
    </div>
  );
}

/** Sends printable keys typed outside any field to the search field: the scanner types anywhere. */
function useScanner(champ: { current: HTMLInputElement | null }) {
  useEffect(() => {
    const surTouche = (e: KeyboardEvent) => {
      if (fenetreVisible.value !== 'comptoir' || produitOptions.value || e.ctrlKey || e.metaKey || e.altKey) return;
      const cible = e.target as HTMLElement | null;
      if (cible && (cible.closest('input, textarea, select, [role="dialog"]') || cible.isContentEditable)) return;
      if (e.key.length === 1 && champ.current) champ.current.focus();
    };
    document.addEventListener('keydown', surTouche, true);
    return () => document.removeEventListener('keydown', surTouche, true);
  }, []);
}

export function Comptoir() {
  const champ = useRef<HTMLInputElement>(null);
  useEffect(() => {
    void chargerComptoir();
    const arreter = suivreRetourReseau();
    const arreterChangements = suivreChangementsComptoir();
    return () => {
      arreter();
      arreterChangements();
      abandonnerChargement();
      quitterComptoir();
    };
  }, []);
  useScanner(champ);
  const c = chargement.value;
  if (c.phase === 'chargement') return <p class="centre-fenetre discret">Chargement du comptoir…</p>;
  if (c.phase === 'erreur') {
    return (
      <div class="centre-fenetre">
        <div class="carte">
          <p class="erreur">{c.message}</p>
          <button type="button" onClick={() => void chargerComptoir()}>Réessayer</button>
        </div>
      </div>
    );
  }
  if (!session.value) return <OuvertureCaisseComptoir />;
  return (
    <div class="comptoir">
      {instantaneDu.value !== null && <p class="comptoir-bandeau" role="status">{banniereHorsLigne(instantaneDu.value, fuseau.value)}</p>}
      <Catalogue champ={champ} />
      <section class="comptoir-vente" aria-label="Vente">
        {venteFinie.value && <ApresVente />}
        {/* Hidden, not unmounted, while a sale is shown: a day of sales does not rebuild it each time. */}
        <div class="comptoir-saisie" hidden={venteFinie.value !== null}>
          <LignesPanier />
          <Paiement />
        </div>
      </section>
      {produitOptions.value && <DialogueOptions key={produitOptions.value.id} produit={produitOptions.value} />}
    </div>
  );
}
