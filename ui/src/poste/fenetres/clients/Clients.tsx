// The clients window: the list with balances on the left (search, "Qui doit"), the chosen client on
// the right: what they owe, a payment on the amount keypad, and the last payments.

import { useEffect, useState } from 'preact/hooks';
import { detailReglement, LIBELLES_REGLEMENT, MOYENS_REGLEMENT, texteLimite, texteSolde, type Reglement } from '../../../regles/caisse/clients';
import { lireMontant } from '../../../regles/commun/montants';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { Dialogue } from '../../composants/Dialogue';
import { PaveMontant } from '../../composants/PaveMontant';
import { fenetreVisible } from '../../accueil/fenetres';
import { devise, fuseau as fuseauEspace, montant as m } from '../../racine/contexte';
import { espaceCourant } from '../../racine/etat';
import {
  annulationPermise, annuler, basculerQuiDoit, chargerClients, chargerReglements, chercher, choisi, choisir, choisirMoyen,
  clientChoisi, clients, enregistrement, enregistrer, lecture, montantSaisi, moyen, noteReglement, oublierClients, quiDoit,
  recherche, reglements, saisirMontant, saisirNoteReglement, suivreClients, visibles,
} from './modele';
import './clients.css';

function DialogueAnnulation({ reglement, fermer }: { reglement: Reglement; fermer(): void }) {
  const [motif, setMotif] = useState('');
  const [occupe, setOccupe] = useState(false);
  const montant = m(reglement.amount);
  const confirmer = async () => {
    setOccupe(true);
    const fait = await annuler(reglement, motif, montant);
    setOccupe(false);
    if (fait) fermer();
  };
  return (
    <Dialogue titre={`Annuler le règlement de ${montant} ?`} confirmer="Annuler le règlement" annuler="Garder le règlement" danger occupe={occupe} surConfirmer={() => void confirmer()} surAnnuler={fermer}>
      <p>Le montant retourne au solde du client. Le règlement reste visible dans l'historique, barré, pour garder la trace de la correction.</p>
      <label class="clients-champ">
        Motif (facultatif)
        <input placeholder="Erreur de saisie" value={motif} onInput={(e) => setMotif(e.currentTarget.value)} />
      </label>
    </Dialogue>
  );
}

function Historique() {
  const r = reglements.value;
  const [aAnnuler, setAAnnuler] = useState<Reglement | null>(null);
  if (r.phase === 'chargement') return <p class="discret">Chargement des règlements…</p>;
  if (r.phase === 'erreur') return <p class="erreur" role="alert">Les règlements n'ont pas pu être lus : {r.message}</p>;
  if (r.valeur.length === 0) return <p class="discret">Aucun règlement pour ce client.</p>;
  const fuseau = fuseauEspace.value;
  return (
    <>
      <ul class="clients-reglements">
        {r.valeur.map((x) => (
          <li key={x.id} class={x.cancelledAt ? 'clients-reglement annule' : 'clients-reglement'}>
            <span class="montant">{m(x.amount)}</span>
            <span class="discret">{detailReglement(x, fuseau)}</span>
            {!x.cancelledAt && annulationPermise.value && (
              <button type="button" class="fen-danger" onClick={() => setAAnnuler(x)}>Annuler</button>
            )}
          </li>
        ))}
      </ul>
      {aAnnuler && <DialogueAnnulation reglement={aAnnuler} fermer={() => setAAnnuler(null)} />}
    </>
  );
}

function Fiche() {
  const c = clientChoisi.value;
  if (!c) return <p class="discret clients-invite">Touchez un client pour voir ce qu'il doit et encaisser un règlement.</p>;
  const limite = texteLimite(c, devise.value);
  const montant = lireMontant(montantSaisi.value);
  return (
    <div class="clients-fiche">
      <header>
        <h2>{c.name}</h2>
        <p class="clients-solde">
          <span>{c.solde < 0 ? 'Avance' : 'Doit'}</span>
          <strong class="montant">{m(Math.abs(c.solde))}</strong>
        </p>
        {limite && <p class="discret">Limite de crédit {limite}</p>}
      </header>
      <section class="clients-reglement-form" aria-label="Règlement reçu">
        <h3>Règlement reçu</h3>
        <PaveMontant libelle="Montant du règlement" saisie={montantSaisi.value} surSaisie={saisirMontant} devise={devise.value} />
        <div class="clients-reglement-suite">
          {c.solde > 0 && (
            <button type="button" onClick={() => saisirMontant(String(c.solde).replace('.', ','))}>Tout le reste dû</button>
          )}
          <div class="clients-moyens" role="group" aria-label="Moyen de règlement">
            {MOYENS_REGLEMENT.map((id) => (
              <button type="button" key={id} aria-pressed={moyen.value === id} onClick={() => choisirMoyen(id)}>{LIBELLES_REGLEMENT[id]}</button>
            ))}
          </div>
          <label class="clients-champ">
            Note (facultatif)
            <input value={noteReglement.value} onInput={(e) => saisirNoteReglement(e.currentTarget.value)} />
          </label>
          <button type="button" class="principal clients-enregistrer" disabled={!(montant > 0) || enregistrement.value} aria-busy={enregistrement.value} onClick={() => void enregistrer()}>
            Enregistrer le règlement
          </button>
        </div>
      </section>
      <section aria-label="Derniers règlements">
        <h3>Derniers règlements</h3>
        <Historique />
      </section>
    </div>
  );
}

function Liste() {
  const l = lecture.value;
  if (l.phase === 'chargement') return <p class="discret">Chargement des clients…</p>;
  if (l.phase === 'erreur') {
    return (
      <div class="pile">
        <p class="erreur" role="alert">Les clients n'ont pas pu être lus : {l.message}</p>
        <div><button type="button" onClick={() => void chargerClients()}>Réessayer</button></div>
      </div>
    );
  }
  if (clients.value.length === 0) return <p class="discret">Aucun client dans cet espace. Les fiches se créent sur Quillmark web.</p>;
  if (visibles.value.length === 0) return <p class="discret">Aucun client ne correspond.</p>;
  return (
    <ul class="clients-liste-fenetre">
      {visibles.value.map((c) => (
        <li key={c.id}>
          <button type="button" class="clients-ligne" aria-pressed={choisi.value === c.id} onClick={() => choisir(c.id)}>
            <span class="clients-nom">
              <strong>{c.name}</strong>
              {c.phone && <small class="discret">{c.phone}</small>}
            </span>
            <span class={c.solde > 0 ? 'montant clients-du' : 'montant discret'}>{texteSolde(c.solde, devise.value)}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

export function Clients() {
  const visible = fenetreVisible.value === 'clients';
  const espace = espaceCourant.value;
  useEffect(() => oublierClients, [espace]);
  useEffect(() => {
    if (!visible) return;
    void chargerClients();
    if (choisi.value) void chargerReglements();
    return suivreClients();
  }, [visible, espace]);
  return (
    <div class="clients-fenetre">
      <section class="clients-gauche" aria-label="Clients">
        <div class="clients-outils">
          <ChampRecherche libelle="Rechercher un client" indication="Nom ou téléphone" valeur={recherche.value} surSaisie={chercher} />
          <button type="button" aria-pressed={quiDoit.value} onClick={basculerQuiDoit}>Qui doit</button>
        </div>
        <Liste />
      </section>
      <section class="clients-droite" aria-label="Compte du client">
        <Fiche />
      </section>
    </div>
  );
}
