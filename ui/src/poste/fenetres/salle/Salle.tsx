// The window `salle`: the floor plan (rooms as tabs, tables with their state, bills without table),
// or the bill chosen on it. The model keeps it live while the window is open.

import { useEffect } from 'preact/hooks';
import { etatTable, LIBELLES_ETAT_TABLE } from '../../../regles/salle/salle';
import { dureeOuverture, sallesActives, tablesDeSalle, type TablePlan } from '../../../regles/salle/plan';
import type { AdditionPlan } from '../../donnees/salle';
import { aLeDroit } from '../../racine/espace';
import { espaceCourant } from '../../racine/etat';
import { actualiser, chargerAddition, chargerPlan, montrerAddition, nouvelleAddition, ouvrirSalle, toucherTable } from './actions';
import { Addition } from './Addition';
import { choisirSalle, directSalle, ecran, etatDetail, etatPlan, horloge, plan, salleChoisie } from './modele';
import './salle.css';
import { montant as m } from '../../racine/contexte';

function CarteTable({ table, addition }: { table: TablePlan; addition: AdditionPlan | null }) {
  const etat = etatTable(table, addition);
  const espace = espaceCourant.value;
  const inerte = !addition && (!table.isActive || !espace || !aLeDroit(espace, 'pos.sell'));
  return (
    <li>
      <button type="button" class={`table-carte table-${etat}`} disabled={inerte} onClick={() => void toucherTable(table)}>
        <span class="table-tete">
          <strong class="table-libelle">{table.label}</strong>
          {table.seats !== null && <span class="discret">{table.seats} places</span>}
        </span>
        <span class="table-etat">{LIBELLES_ETAT_TABLE[etat]}</span>
        {addition && (
          <>
            <span class="montant table-reste">{m(addition.remaining)}</span>
            <span class="discret table-serveur">{addition.waiterName} · {dureeOuverture(addition.openedAt, horloge.value)}</span>
          </>
        )}
      </button>
    </li>
  );
}

function Plan() {
  const p = plan.value;
  const e = etatPlan.value;
  const espace = espaceCourant.value;
  const vendeur = !!espace && aLeDroit(espace, 'pos.sell');
  if (!p) {
    if (e.phase === 'erreur') {
      return (
        <div class="centre-fenetre">
          <div class="carte">
            <p class="erreur">La salle n'a pas pu être lue : {e.message}</p>
            <button type="button" onClick={() => void chargerPlan()}>Réessayer</button>
          </div>
        </div>
      );
    }
    return <p class="centre-fenetre discret">Chargement du plan de salle…</p>;
  }
  const salles = sallesActives(p.rooms);
  const choisie = salles.find((s) => s.id === salleChoisie.value) ?? salles[0] ?? null;
  const sansTable = p.orders.filter((o) => !o.tableId);
  const parTable = new Map(p.orders.filter((o) => o.tableId).map((o) => [o.tableId!, o] as const));
  const tables = choisie ? tablesDeSalle(p.tables, choisie.id) : [];
  return (
    <div class="salle">
      <div class="salle-entete">
        {salles.length > 1 ? (
          <div class="salle-onglets" role="tablist" aria-label="Salles">
            {salles.map((s) => (
              <button type="button" role="tab" key={s.id} aria-selected={s.id === choisie?.id} onClick={() => choisirSalle(s.id)}>{s.name}</button>
            ))}
          </div>
        ) : (
          <h2>{choisie?.name ?? 'Salle'}</h2>
        )}
        <ul class="salle-legende" aria-label="Légende">
          {(['libre', 'occupee', 'addition_demandee'] as const).map((k) => (
            <li key={k}><span class={`pastille-etat table-${k}`} aria-hidden="true" />{LIBELLES_ETAT_TABLE[k]}</li>
          ))}
        </ul>
        <span class="espaceur" />
        <span class="discret salle-direct">{directSalle.value === 'direct' ? 'En direct' : directSalle.value === 'repli' ? 'Relevée toutes les 20 s' : 'Connexion au direct…'}</span>
        <button type="button" onClick={() => actualiser()}>Actualiser</button>
        {vendeur && <button type="button" class="principal" onClick={() => void nouvelleAddition(null)}>Addition sans table</button>}
      </div>
      {salles.length === 0 ? (
        <div class="carte salle-vide">
          <h3>Aucune salle configurée</h3>
          <p>Les salles et les tables se créent sur Quillmark web, dans Paramètres › Restauration. En attendant, vous pouvez ouvrir une addition sans table.</p>
        </div>
      ) : tables.length === 0 ? (
        <p class="discret">Aucune table dans cette salle.</p>
      ) : (
        <ul class="salle-tables">
          {tables.map((t) => <CarteTable key={t.id} table={t} addition={parTable.get(t.id) ?? null} />)}
        </ul>
      )}
      {sansTable.length > 0 && (
        <section class="salle-sans-table" aria-label="Sans table">
          <h3>Sans table</h3>
          <ul>
            {sansTable.map((o) => (
              <li key={o.id}>
                <button type="button" class="sans-table" onClick={() => montrerAddition(o.id)}>
                  <strong>{o.code}</strong>
                  <span>{o.customerName || o.waiterName}</span>
                  <span class="montant">{m(o.remaining)}</span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}

export function Salle() {
  const vue = ecran.value;
  useEffect(() => ouvrirSalle(), []);
  if (vue.nom === 'addition') {
    const d = etatDetail.value;
    return d.phase === 'pret' ? <Addition /> : d.phase === 'erreur' ? (
      <div class="centre-fenetre">
        <div class="carte">
          <p class="erreur">{d.message}</p>
          <button type="button" onClick={() => void chargerAddition()}>Réessayer</button>
        </div>
      </div>
    ) : <p class="centre-fenetre discret">Chargement de l'addition…</p>;
  }
  return <Plan />;
}
