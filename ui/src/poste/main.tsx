// The till page's entry: theme, the hosted client, the bridge to the opening window, the start-up,
// and the models that follow the current workspace (its context, notification centre, windows).

import { render } from 'preact';
import { App } from './App';
import { hote } from './hote/client';
import { demarrer } from './racine/demarrage';
import { suivreContexte } from './racine/contexte';
import { espaceCourant } from './racine/etat';
import { cleEspace } from './racine/espace';
import { ecouterOuverture, signalerEtape } from './racine/etapes';
import { utilisateur } from './connexion/session';
import { initialiserConnexion } from './connexion/actions';
import { suivreCentre } from './notifications/centre';
import { suivreAlertesStock } from './notifications/alertesStock';
import { suivreNotificationsPasse } from './notifications/passe';
import { suivreBonsAuto } from './impression/veilleBons';
import { suivreFile } from './fenetres/synchro/modele';
import { fermerAuChangement } from './accueil/fenetres';
import { suivreAfficheur } from './afficheur/suivi';
import { lireSystemeDuPoste } from './donnees/systeme';
import { initialiserTheme, refuserMenuContextuel } from '../theme/theme';
import '../theme/base.css';
import './poste.css';

refuserMenuContextuel();
initialiserTheme();
signalerEtape('interface');
ecouterOuverture();
initialiserConnexion(hote());
void lireSystemeDuPoste();
render(<App />, document.getElementById('app')!);
demarrer();
suivreContexte();
suivreCentre();
suivreAlertesStock();
suivreNotificationsPasse();
suivreBonsAuto();
suivreAfficheur();
suivreFile();
fermerAuChangement(() => {
  const e = espaceCourant.value;
  const u = utilisateur.value;
  return e && u ? `${cleEspace(e)}:${u.id}` : null;
});
