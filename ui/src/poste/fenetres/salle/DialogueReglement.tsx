// The settle dialog's view: what to settle, the payment, the checks said under the form, then the
// receipt that follows. State and flow live in the settlement model.

import { formaterQuantite } from '../../../regles/commun/montants';
import { ticketDeCaisse } from '../../../regles/impression/tickets';
import { LIBELLES_MOYENS } from '../../../regles/vente/catalogue';
import { monnaie } from '../../../regles/vente/totaux';
import { reimprimerTicket } from '../../impression/apresVente';
import { VueTicket } from '../../impression/VueTicket';
import { miseEnPage, montant as m } from '../../racine/contexte';
import { fermer, Modale } from './Modale';
import { clientsSalle, reglagesCaisse, totaux } from './modele';
import {
  blocageReglement, choisirClientReglement, choisirLigne, choisirModeReglement, choisirMoyenReglement, clientReglement,
  clientRequis, encaisserAddition, erreurReglement, finirReglement, issueReglement, lignesChoisies, modeReglement,
  montantARegler, moyenReglement, recuNombre, recuReglement, reglementEnCours, saisirRecuReglement, texteTicketIllisible,
  type IssueReglement,
} from './reglement';

function Resultat({ issue }: { issue: IssueReglement }) {
  const r = issue.resultat;
  const regle = r.orderStatus !== 'ouverte';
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
        <button type="button" class="principal" onClick={finirReglement}>Fermer</button>
      </div>
    </Modale>
  );
}

export function DialogueReglement() {
  const issue = issueReglement.value;
  if (issue) return <Resultat issue={issue} />;
  const r = reglagesCaisse.value;
  const mode = modeReglement.value;
  const moyen = moyenReglement.value;
  const montant = montantARegler.value;
  const occupe = reglementEnCours.value;
  const blocage = blocageReglement.value;
  const erreur = erreurReglement.value;
  return (
    <Modale titre="Encaisser l'addition" large>
      <p class="discret">Le ticket sort le stock de l'entrepôt de l'addition, comme une vente au comptoir.</p>
      <div class="fen-segments" role="group" aria-label="Que régler">
        <button type="button" aria-pressed={mode === 'tout'} onClick={() => choisirModeReglement('tout')}>Toute l'addition</button>
        <button type="button" aria-pressed={mode === 'lignes'} onClick={() => choisirModeReglement('lignes')}>Choisir les articles</button>
      </div>
      {mode === 'lignes' && (
        <ul class="reglement-lignes">
          {totaux.value.payables.map((l) => {
            const q = lignesChoisies.value.get(l.id);
            return (
              <li key={l.id}>
                <label class="reglement-choix">
                  <input type="checkbox" checked={q !== undefined} onChange={(e) => choisirLigne(l.id, e.currentTarget.checked ? l.quantity : null)} />
                  <span class="reglement-libelle">{formaterQuantite(l.quantity)} × {l.lineLabel || l.productName}</span>
                  <span class="montant">{m(l.totalValue)}</span>
                </label>
                {q !== undefined && l.quantity > 1 && (
                  <span class="panier-quantite" aria-label={`Quantité à régler de ${l.lineLabel || l.productName}`}>
                    <button type="button" aria-label="Un de moins" disabled={q <= 1} onClick={() => choisirLigne(l.id, q - 1)}>−</button>
                    <span class="montant">{formaterQuantite(q)}/{formaterQuantite(l.quantity)}</span>
                    <button type="button" aria-label="Un de plus" disabled={q >= l.quantity} onClick={() => choisirLigne(l.id, Math.min(l.quantity, q + 1))}>+</button>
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
          <button type="button" key={id} aria-pressed={moyen === id} onClick={() => choisirMoyenReglement(id)}>{LIBELLES_MOYENS[id]}</button>
        ))}
      </div>
      {moyen === 'cash' && (
        <div class="paiement-rangee">
          <label>
            Espèces reçues
            <input inputMode="decimal" placeholder={String(montant)} value={recuReglement.value} onInput={(e) => saisirRecuReglement(e.currentTarget.value)} />
          </label>
          <p class="monnaie">Monnaie à rendre <span class="montant">{m(monnaie(recuNombre.value ?? 0, montant))}</span></p>
        </div>
      )}
      {(moyen === 'credit' || clientsSalle.value.length > 0) && (
        <label>
          {clientRequis.value ? 'Client' : 'Client (facultatif)'}
          <select value={clientReglement.value} onChange={(e) => choisirClientReglement(e.currentTarget.value)}>
            <option value="">Aucun</option>
            {clientsSalle.value.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}
          </select>
        </label>
      )}
      {(blocage ?? erreur) && <p class="erreur" role="alert">{blocage ?? erreur}</p>}
      <div class="dialogue-boutons">
        <button type="button" onClick={fermer} disabled={occupe}>Fermer</button>
        <button type="button" class="principal" aria-busy={occupe} disabled={occupe || blocage !== null || (mode === 'tout' && montant <= 0)} onClick={() => void encaisserAddition()}>
          Encaisser {m(montant)}
        </button>
      </div>
    </Modale>
  );
}
