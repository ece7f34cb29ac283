// The kitchen panel of an open bill ("Envoi en cuisine"): the lines not yet sent with their zone and
// course, holding courses back, the preview of the tickets, sending, claiming a held course, and
// the bill's tickets with their status.

import { formaterQuantite } from '../../../regles/commun/montants';
import { apercuEnvoi, blocageSansZone, bonsPrevus, coursesPresentes, type LigneAEnvoyer } from '../../../regles/salle/envoiCuisine';
import { bonsDeLAddition, coursesRetenues } from '../../../regles/salle/plan';
import { COURSES, LIBELLES_COURSES, LIBELLES_STATUT_BON } from '../../../regles/salle/salle';
import { basculerRetenue, choisirCourse, envoyer, libelleReclame, reclamer } from './actions';
import { coursesChoisies, envoi, erreurEnvoi, retenues } from './modele';

export function Cuisine() {
  const etat = envoi.value;
  const erreur = erreurEnvoi.value;
  if (!etat) {
    return (
      <section class="cuisine" aria-label="Envoi en cuisine">
        <h3>Envoi en cuisine</h3>
        {erreur ? <p class="erreur">Envoi en cuisine indisponible : {erreur}</p> : <p class="discret">Lecture de l'envoi en cuisine…</p>}
      </section>
    );
  }
  const codeDe = (id: string | null) => etat.zones.find((z) => z.id === id)?.code ?? null;
  const aEnvoyer = etat.lines.filter((l) => !l.inKitchen);
  const lignes: Array<LigneAEnvoyer & { lineId: string; quantity: number }> = aEnvoyer.map((l) => ({
    lineId: l.lineId,
    quantity: l.quantity,
    label: l.label,
    zoneId: l.zoneId,
    zoneCode: codeDe(l.zoneId),
    course: coursesChoisies.value.get(l.lineId) ?? l.course,
  }));
  const presentes = coursesPresentes(lignes);
  const tenues = new Set([...retenues.value].filter((c) => presentes.includes(c)));
  const blocage = blocageSansZone(lignes);
  const prevus = bonsPrevus(lignes, tenues);
  const aReclamer = coursesRetenues(etat.tickets);
  return (
    <section class="cuisine" aria-label="Envoi en cuisine">
      <h3>Envoi en cuisine</h3>
      {erreur && <p class="erreur">Envoi en cuisine indisponible : {erreur}</p>}
      {etat.zones.length === 0 ? (
        <p class="fen-attention">Aucune zone de préparation : les bons ne partent vers aucune cuisine. Un responsable la crée sur Quillmark web, dans Paramètres › Restauration.</p>
      ) : lignes.length === 0 ? (
        <p class="discret">Tout est parti en cuisine.</p>
      ) : (
        <>
          <ul class="cuisine-lignes">
            {lignes.map((l) => (
              <li key={l.lineId}>
                <span class="cuisine-ligne-tete">
                  <span class="montant">{formaterQuantite(l.quantity)} ×</span> <span>{l.label}</span>
                  <span class="etiquette">{l.zoneCode ?? '—'}</span>
                </span>
                <span class="cuisine-courses" role="group" aria-label={`Service de ${l.label}`}>
                  {COURSES.map((c) => (
                    <button type="button" key={c} aria-pressed={l.course === c} onClick={() => choisirCourse(l.lineId, c)}>{LIBELLES_COURSES[c]}</button>
                  ))}
                </span>
              </li>
            ))}
          </ul>
          {presentes.length > 1 && presentes.map((c) => (
            <label key={c} class="fen-bascule">
              <input type="checkbox" checked={tenues.has(c)} onChange={() => basculerRetenue(c)} />
              <span>{LIBELLES_COURSES[c]} : faire attendre</span>
            </label>
          ))}
          {blocage ? <p class="erreur">{blocage}</p> : <p class="cuisine-apercu">{apercuEnvoi(prevus)}</p>}
          <button type="button" class="principal" disabled={blocage !== null} onClick={() => void envoyer(lignes.map((l) => ({ lineId: l.lineId, course: l.course })), [...tenues])}>
            Envoyer en cuisine
          </button>
        </>
      )}
      {aReclamer.map((c) => (
        <button type="button" key={c} onClick={() => void reclamer(c)}>{libelleReclame(c)}</button>
      ))}
      {etat.tickets.length > 0 && (
        <ul class="cuisine-bons">
          {bonsDeLAddition(etat.tickets).map((t) => (
            <li key={t.id}>
              <span>Envoi {t.sequence} · {codeDe(t.zoneId) ?? '?'} · {LIBELLES_COURSES[t.course]}</span>
              <span class={`etiquette bon-${t.status}`}>{LIBELLES_STATUT_BON[t.status]}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
