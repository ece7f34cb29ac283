// The "Mise en service du poste" banner of the home screen, and the wizard's sections it reopens.

import { useEffect } from 'preact/hooks';
import { ouvrir } from '../../pont/pont';
import { banniereVisible, cleEspaceMiseEnService, elements, textePret, texteOuvertEn, type IdElement } from '../../regles/ouverture/miseEnService';
import { annoncer } from '../composants/avis';
import { messageDe } from '../donnees/joignable';
import { pageDuSite } from '../hote/config';
import { utilisateur } from '../connexion/session';
import { fenetreVisible, ouvrirFenetre } from '../accueil/fenetres';
import { FENETRES } from '../fenetres/registre';
import { contexteLu, nomDuCommerce, reglagesEspace } from '../racine/contexte';
import { aLeDroit, type Espace } from '../racine/espace';
import { espaceCourant } from '../racine/etat';
import { EcranCode, EcranEssai, Invitations } from './Fin';
import { Materiel } from './Materiel';
import {
  contexteSection, etatPoste, fermerSection, masquerMiseEnService, miseEnService, ouvrirSection, relireEtatPoste, section,
  type Section,
} from './modeleMiseEnService';
import './ouverture.css';

const SECTIONS: Readonly<Record<Section, string>> = { materiel: 'Matériel', pin: 'Votre code', essai: 'Entraînement', equipe: 'Équipe' };
const SECTION_DE: Partial<Record<IdElement, Section>> = { imprimante: 'materiel', bons: 'materiel', ecran: 'materiel', pin: 'pin', equipe: 'equipe' };

async function garnirComptoir(espace: Espace): Promise<void> {
  if (aLeDroit(espace, 'products.read') && 'produits' in FENETRES) return ouvrirFenetre('produits');
  try {
    await ouvrir(pageDuSite('/dashboard'));
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Quillmark web non ouvert', detail: messageDe(e) });
  }
}

function SectionOuverte({ espace }: { espace: Espace }) {
  const s = section.value;
  const c = contexteSection.value;
  if (!s || !c) return null;
  const fermer = fermerSection;
  return (
    <div class="voile dialogue section-assistant" role="dialog" aria-modal="true" aria-label={SECTIONS[s]}>
      <div class="carte section-assistant-carte">
        <div class="rangee section-assistant-tete">
          <span class="sur-titre">Mise en service · {SECTIONS[s]}</span>
          <button type="button" onClick={fermer}>Fermer</button>
        </div>
        {s === 'materiel' && <Materiel c={c} suite={fermer} />}
        {s === 'pin' && <EcranCode suite={fermer} />}
        {s === 'essai' && <EcranEssai espace={espace} suite={fermer} libelleSuite="Terminer l'entraînement" />}
        {s === 'equipe' && espace.kind === 'org' && (
          <div class="assistant-page">
            <Invitations organisationId={espace.organizationId} nom={c.nom} />
          </div>
        )}
      </div>
    </div>
  );
}

export function BanniereMiseEnService() {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  const m = miseEnService.value;
  const cle = espace ? cleEspaceMiseEnService(espace) : null;
  const concernee = !!m && m.espace === cle && !m.masquee;
  const surAccueil = fenetreVisible.value === null;
  // The restaurant item depends on the workspace's settings: read once they are.
  const pret = contexteLu.value;
  const restauration = reglagesEspace.value.modules.restauration;
  useEffect(() => {
    if (concernee && pret && surAccueil && section.value === null && espace && user) void relireEtatPoste(espace, user.id);
  }, [concernee, pret, restauration, surAccueil, section.value, cle, user?.id]);
  const e = etatPoste.value;
  if (!espace || !m || !e) return null;
  const liste = elements(e);
  if (!banniereVisible(m, cle, liste)) return <SectionOuverte espace={espace} />;
  const aller = (id: IdElement) => {
    if (id === 'comptoir') return void garnirComptoir(espace);
    const s = SECTION_DE[id];
    if (s) void ouvrirSection(s, espace, nomDuCommerce.value);
  };
  const sections = (Object.keys(SECTIONS) as Section[]).filter((s) => s !== 'equipe' || e.gereEquipe);
  return (
    <section class="mise-en-service" aria-labelledby="mise-en-service-titre">
      <div class="mise-en-service-tete">
        <div class="pile">
          <h2 id="mise-en-service-titre">Mise en service du poste</h2>
          <span>
            <strong>{textePret(liste)}</strong>
            {m.fin > m.debut && <span class="discret"> · {texteOuvertEn(m)}</span>}
          </span>
        </div>
        <button type="button" onClick={masquerMiseEnService}>Masquer</button>
      </div>
      <ul class="mise-en-service-elements">
        {liste.map((x) => (
          <li key={x.id}>
            <button type="button" class={x.fait ? 'element fait' : 'element'} disabled={x.fait} onClick={() => aller(x.id)}>
              <span aria-hidden="true" class="element-marque">{x.fait ? '✓' : '○'}</span>
              <span>{x.libelle}</span>
              <span class="visuellement-cache">{x.fait ? ' (fait)' : ' (à faire)'}</span>
            </button>
          </li>
        ))}
      </ul>
      <div class="rangee">
        {sections.map((s) => (
          <button type="button" key={s} class="lien-section" onClick={() => void ouvrirSection(s, espace, nomDuCommerce.value)}>{SECTIONS[s]}</button>
        ))}
      </div>
      <SectionOuverte espace={espace} />
    </section>
  );
}
