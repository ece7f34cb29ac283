// Settling a bill ("Encaisser l'addition"): the whole bill or chosen lines and quantities, the
// payment, the checks, then the receipt that follows. The reference drawn with the dialog is the
// settlement's idempotency key, renewed after each success.

import { useState } from 'preact/hooks';
import { formaterMontant, formaterQuantite, lireMontant } from '../../../regles/commun/montants';
import { ticketDeCaisse } from '../../../regles/impression/tickets';
import { LIBELLES_MOYENS, type MoyenPaiement } from '../../../regles/vente/catalogue';
import { monnaie } from '../../../regles/vente/totaux';
import { montantPayeReglement, montantReglement, verifierRecuReglement, verifierReglement, type ChoixReglement } from '../../../regles/salle/salle';
import { messageDe } from '../../donnees/joignable';
import { VueTicket } from '../../impression/VueTicket';
import { chargerAddition, montrerPlan } from './actions';
import { fermer, Modale } from './Modale';
import { reimprimerTicket } from '../../impression/apresVente';
import { reglerEtImprimer, texteTicketIllisible, type IssueReglement } from './reglement';
import { clientsSalle, detail, reglagesCaisse, totaux } from './modele';
import { devise, miseEnPage } from '../../racine/contexte';

const m = (x: number) => formaterMontant(x, devise.value);

function Resultat({ issue }: { issue: IssueReglement }) {
  const r = issue.resultat;
  const regle = r.orderStatus !== 'ouverte';
  const finir = () => {
    fermer();
    if (regle) montrerPlan();
    else void chargerAddition();
  };
  return (
    <Modale titre={r.rejoue ? `Ticket ${r.receiptNumber} déjà enregistré` : `Ticket ${r.receiptNumber} encaissé`} large>
      <p>{regle ? "L'addition est réglée." : `Règlement partiel : reste à payer ${m(r.resteAPayer)} sur l'addition.`}</p>
      {r.changeDue > 0 && <p class="monnaie grande">Monnaie à rendre <span class="montant">{m(r.changeDue)}</span></p>}
      {issue.ticket ? (
        <div class="salle-ticket"><VueTicket document={ticketDeCaisse(issue.ticket, miseEnPage())} colonnes={miseEnPage().colonnes} /></div>
      ) : (
        <p class="fen-attention">{texteTicketIllisible(issue.erreurTicket ?? '')}</p>
      )}
      <div class="dialogue-boutons">
        {issue.ticket && <button type="button" onClick={() => void reimprimerTicket(issue.ticket!)}>Imprimer le ticket</button>}
        <button type="button" class="principal" onClick={finir}>Fermer</button>
      </div>
    </Modale>
  );
}

export function DialogueReglement() {
  const d = detail.value!;
  const r = reglagesCaisse.value;
  // The settlement's idempotency key, renewed after each success.
  const [reference, setReference] = useState(() => crypto.randomUUID());
  const [mode, setMode] = useState<'tout' | 'lignes'>('tout');
  const [choisies, setChoisies] = useState<ReadonlyMap<string, number>>(new Map());
  const [moyen, setMoyen] = useState<MoyenPaiement>(r.paymentMethods[0] ?? 'cash');
  const [recu, setRecu] = useState('');
  const [client, setClient] = useState<string>(d.order.clientId ?? '');
  const [erreur, setErreur] = useState<string | null>(null);
  const [occupe, setOccupe] = useState(false);
  const [issue, setIssue] = useState<IssueReglement | null>(null);
  if (issue) return <Resultat issue={issue} />;
  const payables = totaux.value.payables;
  const choix: 'tout' | ChoixReglement[] = mode === 'tout' ? 'tout' : [...choisies].map(([ligneId, quantite]) => ({ ligneId, quantite }));
  const montant = montantReglement(choix, d.lines);
  const recuNombre = recu.trim() === '' ? null : lireMontant(recu);
  const clientRequis = moyen === 'credit' && r.requireClientForCredit;
  const blocage =
    (moyen === 'cash' ? verifierRecuReglement(recuNombre, montant) : null) ??
    (clientRequis && !client ? 'Une vente à crédit demande un client.' : null);
  const cocher = (id: string, quantite: number | null) => {
    const m2 = new Map(choisies);
    if (quantite === null) m2.delete(id);
    else m2.set(id, quantite);
    setChoisies(m2);
  };
  const encaisser = async () => {
    const refus = verifierReglement(choix, d.lines);
    if (refus) {
      setErreur(refus);
      return;
    }
    setOccupe(true);
    setErreur(null);
    try {
      const fin = await reglerEtImprimer(d.order.id, {
        lignes: choix === 'tout' ? null : choix,
        moyen,
        montantPaye: montantPayeReglement(moyen, recuNombre ?? 0, montant),
        clientId: client || null,
        reference,
      });
      setReference(crypto.randomUUID());
      setIssue(fin);
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setOccupe(false);
    }
  };
  return (
    <Modale titre="Encaisser l'addition" large>
      <p class="discret">Le ticket sort le stock de l'entrepôt de l'addition, comme une vente au comptoir.</p>
      <div class="fen-segments" role="group" aria-label="Que régler">
        <button type="button" aria-pressed={mode === 'tout'} onClick={() => setMode('tout')}>Toute l'addition</button>
        <button type="button" aria-pressed={mode === 'lignes'} onClick={() => setMode('lignes')}>Choisir les articles</button>
      </div>
      {mode === 'lignes' && (
        <ul class="reglement-lignes">
          {payables.map((l) => {
            const q = choisies.get(l.id);
            return (
              <li key={l.id}>
                <label class="reglement-choix">
                  <input type="checkbox" checked={q !== undefined} onChange={(e) => cocher(l.id, e.currentTarget.checked ? l.quantity : null)} />
                  <span class="reglement-libelle">{formaterQuantite(l.quantity)} × {l.lineLabel || l.productName}</span>
                  <span class="montant">{m(l.totalValue)}</span>
                </label>
                {q !== undefined && l.quantity > 1 && (
                  <span class="panier-quantite" aria-label={`Quantité à régler de ${l.lineLabel || l.productName}`}>
                    <button type="button" aria-label="Un de moins" disabled={q <= 1} onClick={() => cocher(l.id, q - 1)}>−</button>
                    <span class="montant">{formaterQuantite(q)}/{formaterQuantite(l.quantity)}</span>
                    <button type="button" aria-label="Un de plus" disabled={q >= l.quantity} onClick={() => cocher(l.id, Math.min(l.quantity, q + 1))}>+</button>
                  </span>
                )}
              </li>
            );
          })}
        </ul>
      )}
      <p class="reglement-montant">À encaisser <span class="montant">{m(montant)}</span></p>
      <div class="moyens" role="group" aria-label="Moyen de paiement">
        {r.paymentMethods.map((id) => (
          <button type="button" key={id} aria-pressed={moyen === id} onClick={() => setMoyen(id)}>{LIBELLES_MOYENS[id]}</button>
        ))}
      </div>
      {moyen === 'cash' && (
        <div class="paiement-rangee">
          <label>
            Espèces reçues
            <input inputMode="decimal" placeholder={String(montant)} value={recu} onInput={(e) => setRecu(e.currentTarget.value)} />
          </label>
          <p class="monnaie">Monnaie à rendre <span class="montant">{m(monnaie(recuNombre ?? 0, montant))}</span></p>
        </div>
      )}
      {(moyen === 'credit' || clientsSalle.value.length > 0) && (
        <label>
          {clientRequis ? 'Client' : 'Client (facultatif)'}
          <select value={client} onChange={(e) => setClient(e.currentTarget.value)}>
            <option value="">Aucun</option>
            {clientsSalle.value.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}
          </select>
        </label>
      )}
      {(blocage ?? erreur) && <p class="erreur" role="alert">{blocage ?? erreur}</p>}
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer} disabled={occupe}>Fermer</button>
        <button type="button" class="principal" aria-busy={occupe} disabled={occupe || blocage !== null || (mode === 'tout' && montant <= 0)} onClick={() => void encaisser()}>
          Encaisser {m(montant)}
        </button>
      </div>
    </Modale>
  );
}

