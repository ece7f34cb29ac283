// The counter step: the trade's starters, the scanner and the file import, the article editor with
// its keypad, and the creation of the articles one by one.

import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import {
  NOM_ARTICLE_MAX, aCreer, cleDepart, cleLibre, cleScan, codeLu, erreurArticle, lecture, texteMettre, textePrets, texteProgres,
  type ArticleAssistant,
} from '../../regles/ouverture/articles';
import { TOUCHES_MONTANT, appuyer, retirerChiffre } from '../../regles/ouverture/fond';
import type { Onglet } from '../../regles/ouverture/progression';
import { formaterMontant, lireMontant } from '../../regles/commun/montants';
import { ouvrir } from '../../pont/pont';
import { pageDuSite } from '../hote/config';
import { annoncer } from '../composants/avis';
import { messageDe } from '../donnees/joignable';
import { aller, changer, creation, erreursArticles, garderArticle, metierChoisi, mettreAuComptoir, progression, retirerArticle } from './modele';

let compteurLibre = 0;
const neuf = (cle: string, source: ArticleAssistant['source'], nom: string, codeBarres: string | null = null): ArticleAssistant => ({
  cle, source, nom, codeBarres, prix: '', quantite: '', produitId: crypto.randomUUID(), cree: false,
});

function Editeur({ article, fermer }: { article: ArticleAssistant; fermer(): void }) {
  const [brouillon, setBrouillon] = useState(article);
  const [champ, setChamp] = useState<'prix' | 'quantite'>('prix');
  const [erreur, setErreur] = useState<string | null>(null);
  const dejaGarde = progression.value!.articles.some((a) => a.cle === article.cle);
  const modifier = (x: Partial<ArticleAssistant>) => setBrouillon((b) => ({ ...b, ...x }));
  const garder = () => {
    const e = erreurArticle(brouillon);
    if (e) return setErreur(e);
    garderArticle({ ...brouillon, nom: brouillon.nom.trim() });
    fermer();
  };
  const touche = (t: string) => modifier({ [champ]: appuyer(brouillon[champ].replace(/\D/g, ''), t) });
  const formulaire = useRef<HTMLFormElement>(null);
  // The dialog takes the keys (a name typed after a scan goes into it, not into the field behind)
  // and gives them back when it closes, so that the next scan finds its field.
  useLayoutEffect(() => {
    const avant = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    formulaire.current?.querySelector('input')?.focus();
    return () => avant?.focus();
  }, []);
  return (
    <div class="voile dialogue voile-defilant" role="dialog" aria-modal="true" aria-label={brouillon.nom || 'Nouvel article'}>
      <form ref={formulaire} class="carte editeur-article" onSubmit={(e) => { e.preventDefault(); garder(); }}>
        {brouillon.source === 'depart' ? (
          <h2>{brouillon.nom}</h2>
        ) : (
          <label class="champ">
            Nom de l'article
            <input maxLength={NOM_ARTICLE_MAX + 20} value={brouillon.nom} onInput={(e) => modifier({ nom: e.currentTarget.value })} />
          </label>
        )}
        {brouillon.codeBarres && <p class="discret">Code {brouillon.codeBarres}</p>}
        <div class="rangee editeur-champs">
          <label class="champ">
            Prix de vente (F CFA)
            <input inputMode="decimal" class="montant" value={brouillon.prix} onFocus={() => setChamp('prix')} onInput={(e) => modifier({ prix: e.currentTarget.value })} />
          </label>
          <label class="champ">
            En rayon (facultatif)
            <input inputMode="decimal" class="montant" value={brouillon.quantite} onFocus={() => setChamp('quantite')} onInput={(e) => modifier({ quantite: e.currentTarget.value })} />
          </label>
        </div>
        <div class="pave-chiffres" role="group" aria-label={champ === 'prix' ? 'Prix de vente' : 'En rayon'}>
          {TOUCHES_MONTANT.map((t) => <button type="button" key={t} onClick={() => touche(t)}>{t}</button>)}
          <button type="button" onClick={() => modifier({ [champ]: '' })}>Effacer</button>
          <button type="button" aria-label="Retirer le dernier chiffre" onClick={() => modifier({ [champ]: retirerChiffre(brouillon[champ]) })}>⌫</button>
        </div>
        {erreur && <p class="erreur" role="alert">{erreur}</p>}
        <div class="dialogue-boutons">
          {dejaGarde ? (
            <button type="button" class="danger" onClick={() => { retirerArticle(article.cle); fermer(); }}>Retirer</button>
          ) : (
            <button type="button" onClick={fermer}>Annuler</button>
          )}
          <button type="submit" class="principal">Sur le comptoir</button>
        </div>
      </form>
    </div>
  );
}

function Departs({ ouvrirEditeur }: { ouvrirEditeur(a: ArticleAssistant): void }) {
  const p = progression.value!;
  const m = metierChoisi.value;
  const departs = m?.departs ?? [];
  const libres = p.articles.filter((a) => a.source !== 'depart');
  return (
    <>
      <p class="discret">
        {departs.length > 0
          ? 'Touchez ce que vous vendez, puis tapez votre prix. Le reste viendra au fil des jours.'
          : 'Pas de catalogue de départ pour ce métier : la douchette est le plus rapide, ou ajoutez vos articles à la main.'}
      </p>
      <ul class="departs">
        {departs.map((nom, i) => {
          const a = p.articles.find((x) => x.cle === cleDepart(i));
          return <CarteArticle key={i} article={a ?? null} nom={nom} toucher={() => ouvrirEditeur(a ?? neuf(cleDepart(i), 'depart', nom))} />;
        })}
        {libres.map((a) => <CarteArticle key={a.cle} article={a} nom={a.nom} toucher={() => ouvrirEditeur(a)} />)}
        <li>
          <button type="button" class="depart depart-ajout" onClick={() => ouvrirEditeur(neuf(cleLibre(Date.now(), ++compteurLibre), 'libre', ''))}>
            Un autre article
          </button>
        </li>
      </ul>
    </>
  );
}

function CarteArticle({ article, nom, toucher }: { article: ArticleAssistant | null; nom: string; toucher(): void }) {
  const erreur = article ? erreursArticles.value[article.cle] : undefined;
  const classes = ['depart', article ? 'choisi' : '', article?.cree ? 'cree' : '', erreur ? 'en-erreur' : ''].filter(Boolean).join(' ');
  return (
    <li>
      <button type="button" class={classes} disabled={article?.cree === true || creation.value !== null} onClick={toucher}>
        <span class="depart-nom">{nom || 'Article sans nom'}</span>
        {article && <span class="montant">{formaterMontant(lireMontant(article.prix), 'XAF')}</span>}
        {article?.cree && <span class="depart-etat">Au comptoir</span>}
        {erreur && <span class="depart-erreur" role="alert">{erreur}</span>}
      </button>
    </li>
  );
}

function Scan({ ouvrirEditeur }: { ouvrirEditeur(a: ArticleAssistant): void }) {
  const [message, setMessage] = useState<string | null>(null);
  const champ = useRef<HTMLInputElement>(null);
  const p = progression.value!;
  const lire = (texte: string) => {
    const code = codeLu(texte);
    if (!code) return;
    const l = lecture(p.articles, code);
    setMessage(l.message);
    if (!l.deja) {
      const a = neuf(cleScan(code), 'scan', '', code);
      ouvrirEditeur(a);
    }
  };
  return (
    <div class="pile">
      <h2>Passez la douchette sur un article</h2>
      <p class="discret">Chaque lecture ajoute une ligne. Sans douchette, tapez le code puis Entrée.</p>
      <input
        ref={champ}
        aria-label="Code-barres"
        autoFocus
        onKeyDown={(e) => {
          if (e.key !== 'Enter') return;
          e.preventDefault();
          lire(e.currentTarget.value);
          e.currentTarget.value = '';
        }}
      />
      {message && <p role="status">{message}</p>}
      <ul class="departs">
        {p.articles.filter((a) => a.source === 'scan').map((a) => <CarteArticle key={a.cle} article={a} nom={a.nom} toucher={() => ouvrirEditeur(a)} />)}
      </ul>
      <button type="button" onClick={() => ouvrirEditeur(neuf(cleLibre(Date.now(), ++compteurLibre), 'libre', ''))}>Un article sans code-barres</button>
    </div>
  );
}

function Fichier() {
  const importer = async () => {
    try {
      await ouvrir(pageDuSite('/importer'));
    } catch (e) {
      annoncer({ ton: 'erreur', titre: 'Quillmark web non ouvert', detail: messageDe(e) });
    }
  };
  return (
    <div class="pile">
      <p>Votre liste est déjà dans Excel ? L'import se fait sur Quillmark web, qui vérifie chaque ligne avant de l'écrire. Le poste retrouve les articles dès qu'ils sont enregistrés.</p>
      <button type="button" onClick={() => void importer()}>Importer sur Quillmark web</button>
    </div>
  );
}

export function PremiersArticles() {
  const p = progression.value!;
  const m = metierChoisi.value;
  const [editeur, setEditeur] = useState<ArticleAssistant | null>(null);
  const prets = p.articles.filter((a) => erreurArticle(a) === null).length;
  const restants = aCreer(p.articles).length;
  const c = creation.value;
  const onglets: Array<[Onglet, string]> = [
    ['depart', m && m.departs.length > 0 ? `Catalogue « ${m.nom} »` : 'Catalogue de départ'],
    ['scan', 'Scanner mes articles'],
    ['fichier', 'Importer un fichier'],
  ];
  return (
    <div class="assistant-page assistant-large">
      <h1>Que met-on sur le comptoir ?</h1>
      <p class="compte-prets">{textePrets(prets)}</p>
      <div class="onglets-assistant" role="tablist">
        {onglets.map(([id, libelle]) => (
          <button type="button" role="tab" key={id} aria-selected={p.onglet === id} onClick={() => changer({ onglet: id })}>{libelle}</button>
        ))}
      </div>
      {p.onglet === 'depart' && <Departs ouvrirEditeur={setEditeur} />}
      {p.onglet === 'scan' && <Scan ouvrirEditeur={setEditeur} />}
      {p.onglet === 'fichier' && <Fichier />}
      <div class="assistant-actions">
        <button type="button" disabled={c !== null} onClick={() => aller('commerce')}>Retour</button>
        {c && <span role="status" class="discret">{texteProgres(c.fait, c.total)}</span>}
        {restants > 0 ? (
          <button type="button" class="principal" disabled={c !== null} aria-busy={c !== null} onClick={() => void mettreAuComptoir()}>
            {texteMettre(restants)}
          </button>
        ) : (
          <button type="button" class="principal" onClick={() => aller('materiel')}>
            {p.articles.some((a) => a.cree) ? 'Continuer' : 'Je remplirai plus tard'}
          </button>
        )}
      </div>
      {editeur && <Editeur key={editeur.cle} article={editeur} fermer={() => setEditeur(null)} />}
    </div>
  );
}
