// The goods receipt window: the free delivery note, or the purchase orders waiting for goods.

import { useEffect, useRef } from 'preact/hooks';
import { PaveQuantite } from '../../composants/PaveQuantite';
import { pluriel, sousTitre, texteConditionnement } from '../../../regles/stock/catalogue';
import { erreurAffichee, pied, REPETEE, reste, STATUTS, texteFormat, totalLigne, verifierPointage, type LigneBordereau } from '../../../regles/stock/reception';
import { stockLu } from '../../donnees/stockContexte';
import { ChoixEntrepot, EtatLecture, quantite, useStock } from '../stock/communs';
import {
  champActif,
  quitterChamp,
  suivreChamp,
  aEntrer, ajouter, changerFormat, chargerCommandes, chargerFournisseurs, chercher, choisirCreerFournisseur, choisirMode,
  commandes, commandesLues, creerFournisseur, enregistrerBordereau, entree, erreurCommandes, erreurFournisseur, erreurNote,
  fermerCommande, fournisseur, fournisseurs, lignes, messageScan, mode, modifier, nouveauFournisseur, occupe, ouverte,
  ouvrirCommande, peutCommandes, peutEnregistrer, pointages, pointer, produitDe, receptionner, recherche, remettreAZero, retirer,
  saisirFournisseur, saisirScan, scan, scanner, suggestions, verdicts,
} from './modele';
import { ChampRecherche } from '../../composants/ChampRecherche';
import './reception.css';
import { montant } from '../../racine/contexte';

const suivre = (cle: number, champ: 'quantite' | 'prix') => ({ onFocus: () => suivreChamp(cle, champ), onBlur: quitterChamp });

function PaveLigne() {
  const a = champActif.value;
  const l = a ? lignes.value.find((x) => x.cle === a.cle) : undefined;
  if (!a || !l) return null;
  return <PaveQuantite saisie={l[a.champ]} surSaisie={(s) => modifier(a.cle, { [a.champ]: s })} />;
}

function LigneNote({ l, i }: { l: LigneBordereau; i: number }) {
  const p = produitDe(l.productId);
  const c = l.conditionnementId !== null ? p?.conditionnements.find((x) => x.id === l.conditionnementId) : undefined;
  const nomColis = c ? c.label.trim() || 'Colis' : null;
  const v = verdicts.value[i];
  return (
    <li class={`ligne-note${l.refus ? ' refusee' : ''}`}>
      <div class="ligne-note-tete">
        <span class="stock-nom">
          <strong>{p?.name ?? 'Produit retiré du catalogue'}</strong>
          <small class="discret">{texteFormat(p, l)}</small>
        </span>
        <button type="button" aria-label={`Retirer la ligne ${p?.name ?? ''}`} title="Retirer la ligne" onClick={() => retirer(l.cle)}>✕</button>
      </div>
      <div class="ligne-note-champs">
        {p && p.conditionnements.length > 0 && (
          <label>
            <span>Format</span>
            <select value={l.conditionnementId ?? ''} onChange={(e) => changerFormat(l.cle, e.currentTarget.value || null)}>
              <option value="">Au détail</option>
              {p.conditionnements.map((k) => (
                <option key={k.id} value={k.id}>{texteConditionnement(k, p.unit)}</option>
              ))}
            </select>
          </label>
        )}
        <label>
          <span>{nomColis ? `Nombre de « ${nomColis} »` : 'Quantité'}</span>
          <input class="nombre" inputMode="decimal" value={l.quantite} {...suivre(l.cle, 'quantite')} onInput={(e) => modifier(l.cle, { quantite: e.currentTarget.value })} />
        </label>
        <label>
          <span>{nomColis ? `Prix d'un « ${nomColis} »` : "Prix d'achat unitaire"}</span>
          <input class="nombre" inputMode="decimal" value={l.prix} {...suivre(l.cle, 'prix')} onInput={(e) => modifier(l.cle, { prix: e.currentTarget.value })} />
        </label>
        {p?.tracksLots && (
          <>
            <label>
              <span>Numéro de lot</span>
              <input value={l.lot} onInput={(e) => modifier(l.cle, { lot: e.currentTarget.value })} />
            </label>
            <label>
              <span>Péremption</span>
              <input type="date" value={l.peremption} onInput={(e) => modifier(l.cle, { peremption: e.currentTarget.value })} />
            </label>
          </>
        )}
        <span class="ligne-total nombre">{montant(totalLigne(l))}</span>
      </div>
      {l.refus && <p class="erreur-champ" role="alert">Refusée : {l.refus}</p>}
      {erreurAffichee(l, v?.erreur ?? null) && <p class="erreur-champ">{v!.erreur}</p>}
      {v?.repetee && <p class="avertissement">{REPETEE}</p>}
    </li>
  );
}

function Bordereau() {
  useEffect(() => void chargerFournisseurs(), []);
  const champ = useRef<HTMLInputElement>(null);
  const { nombre, total } = pied(lignes.value);
  return (
    <>
      <div class="reception-entete">
        <div class="pile">
          <label class="pile">
            <span>Fournisseur (facultatif)</span>
            <input list="fournisseurs-connus" value={fournisseur.value} onInput={(e) => saisirFournisseur(e.currentTarget.value)} />
          </label>
          <datalist id="fournisseurs-connus">
            {fournisseurs.value.map((f) => (
              <option key={f.id} value={f.name} />
            ))}
          </datalist>
          {nouveauFournisseur.value !== null && (
            <label class="fen-bascule">
              <input type="checkbox" checked={creerFournisseur.value} onChange={(e) => choisirCreerFournisseur(e.currentTarget.checked)} />
              <span>Créer le fournisseur « {nouveauFournisseur.value} »</span>
            </label>
          )}
          {erreurFournisseur.value && <span class="erreur-champ">{erreurFournisseur.value}</span>}
        </div>
        <div class="pile recherche-reception">
          <span>Article</span>
          <ChampRecherche
            champ={champ}
            indication="Scanner un article ou un carton, ou chercher pour l'ajouter…"
            libelle="Scanner ou chercher un article à ajouter"
            valeur={recherche.value}
            surSaisie={chercher}
            surEntree={() => void entree()}
          />
          {suggestions.value.length > 0 && (
            <ul class="suggestions" role="listbox" aria-label="Suggestions">
              {suggestions.value.map((p) => (
                <li key={p.id}>
                  <button
                    type="button"
                    onClick={() => {
                      ajouter(p);
                      // The touched suggestion goes away: the next scan must find its field.
                      champ.current?.focus();
                    }}
                  >
                    <strong>{p.name}</strong> <small class="discret">{sousTitre(p)}</small>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      </div>
      {lignes.value.length === 0 ? (
        <p class="note">Le bordereau est vide. Scannez les articles reçus, ou cherchez-les par leur nom.</p>
      ) : (
        <div class="note-et-pave">
          <ol class="lignes-note">
            {lignes.value.map((l, i) => (
              <LigneNote key={l.cle} l={l} i={i} />
            ))}
          </ol>
          <PaveLigne />
        </div>
      )}
      <footer class="pied-fenetre">
        {lignes.value.length > 0 && erreurNote.value && <span class="erreur-champ">{erreurNote.value}</span>}
        <span class="espaceur" />
        <span class="nombre pied-total">
          {pluriel(nombre, 'ligne')} · total payé {montant(total)}
        </span>
        <button type="button" class="principal" disabled={occupe.value || !peutEnregistrer.value} onClick={() => void enregistrerBordereau()}>
          Enregistrer la réception
        </button>
      </footer>
    </>
  );
}

function ListeCommandes() {
  useEffect(() => void chargerCommandes(), []);
  if (erreurCommandes.value) {
    return (
      <div class="note note-erreur" role="alert">
        <span>{erreurCommandes.value}</span>
        <button type="button" onClick={() => void chargerCommandes()}>Réessayer</button>
      </div>
    );
  }
  if (!commandesLues.value) return <p class="discret">Lecture des commandes…</p>;
  return (
    <>
      <p class="discret">Commandes passées sur Quillmark web qui attendent de la marchandise, les plus anciennes d'abord.</p>
      {commandes.value.length === 0 ? (
        <p class="note">Aucune commande n'attend de marchandise.</p>
      ) : (
        <ul class="commandes">
          {commandes.value.map((c) => (
            <li key={c.id}>
              <button type="button" class="commande" disabled={occupe.value} onClick={() => void ouvrirCommande(c)}>
                <strong>{c.reference}</strong>
                <span>{c.fournisseur ?? '—'}</span>
                <span class="statut">{STATUTS[c.statut]}</span>
                <span>{c.attendueLe ? `Attendue le ${new Date(`${c.attendueLe}T12:00:00Z`).toLocaleDateString('fr-FR')}` : 'Sans date'}</span>
                <span class="nombre">{pluriel(c.aRecevoir, 'ligne')} à recevoir</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function CommandeOuverte() {
  const o = ouverte.value!;
  const valides = o.lignes.filter((l) => l.productId !== null && produitDe(l.productId) !== null);
  const verdictsLignes = valides.map((l) => verifierPointage(l, pointages.value.get(l.id)!, produitDe(l.productId), (q) => quantite(q, produitDe(l.productId)?.unit), montant));
  const enErreur = verdictsLignes.some((v) => v.erreur !== null);
  const n = aEntrer.value.length;
  return (
    <>
      <div class="reception-entete">
        <div>
          <h2>{o.commande.reference} · {o.commande.fournisseur ?? '—'}</h2>
          <p class="discret">{STATUTS[o.commande.statut]}</p>
        </div>
        <label class="pile recherche-reception">
          <span>Pointer un article à la douchette</span>
          <ChampRecherche
            indication="Scanner un article de la commande…"
            libelle="Pointer un article à la douchette"
            valeur={scan.value}
            surSaisie={saisirScan}
            surEntree={() => void scanner()}
          />
        </label>
        <button type="button" onClick={remettreAZero}>Tout remettre à zéro</button>
      </div>
      {messageScan.value && <p class="note note-alerte" role="alert">{messageScan.value}</p>}
      <ol class="lignes-note">
        {o.lignes
          .filter((l) => !valides.includes(l))
          .map((l) => (
            <li key={l.id} class="ligne-note refusee">Produit supprimé depuis la commande, à régler sur Quillmark web : {l.nom}.</li>
          ))}
        {valides.map((l, i) => {
          const p = produitDe(l.productId)!;
          const pt = pointages.value.get(l.id)!;
          const v = verdictsLignes[i]!;
          return (
            <li key={l.id} class="ligne-note ligne-commande">
              <div class="ligne-note-tete">
                <span class="stock-nom">
                  <strong>{l.nom || p.name}</strong>
                  <small class="discret nombre">
                    Commandé {quantite(l.commande, p.unit)}
                    {l.recu > 0 ? ` · déjà reçu ${quantite(l.recu, p.unit)}` : ''} · reste {quantite(reste(l), p.unit)}
                  </small>
                </span>
              </div>
              <div class="ligne-note-champs">
                <label>
                  <span>Reçu</span>
                  <input class="nombre" inputMode="decimal" value={pt.recu} onInput={(e) => pointer(l.id, { recu: e.currentTarget.value })} />
                </label>
                <label>
                  <span>Prix payé (unité)</span>
                  <input class="nombre" inputMode="decimal" placeholder="Prix de la fiche" value={pt.prix} onInput={(e) => pointer(l.id, { prix: e.currentTarget.value })} />
                </label>
              </div>
              {v.erreur && <p class="erreur-champ">{v.erreur}</p>}
              {v.avertissements.map((a) => (
                <p key={a} class="avertissement">{a}</p>
              ))}
            </li>
          );
        })}
      </ol>
      <footer class="pied-fenetre">
        <button type="button" onClick={fermerCommande}>Retour aux commandes</button>
        <span class="espaceur" />
        <span class="nombre pied-total">
          {pluriel(n, 'ligne')} à entrer en stock sur {valides.length}
        </span>
        <button type="button" class="principal" disabled={occupe.value || enErreur || n === 0} onClick={() => void receptionner()}>
          Réceptionner
        </button>
      </footer>
    </>
  );
}

export function Reception() {
  useStock('reception');
  const commandesPermises = peutCommandes.value;
  const m = commandesPermises ? mode.value : 'libre';
  return (
    <div class="fenetre-stock fenetre-reception">
      <EtatLecture />
      {stockLu.value && (
        <>
          <div class="rangee">
            {commandesPermises && (
              <div class="modes" role="group" aria-label="Mode de réception">
                <button type="button" aria-pressed={m === 'libre'} onClick={() => choisirMode('libre')}>Bordereau libre</button>
                <button type="button" aria-pressed={m === 'commande'} onClick={() => choisirMode('commande')}>Commande fournisseur</button>
              </div>
            )}
            <span class="espaceur" />
            {m === 'libre' && <ChoixEntrepot libelle="Entrepôt qui reçoit" />}
          </div>
          {m === 'libre' ? <Bordereau /> : ouverte.value ? <CommandeOuverte /> : <ListeCommandes />}
        </>
      )}
    </div>
  );
}
