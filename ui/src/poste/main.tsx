// The till page's entry: theme, the hosted client, the bridge to the opening window, the start-up.

import { render } from 'preact';
import { App } from './App';
import { hote } from './hote/client';
import { demarrer } from './etat';
import { ecouterOuverture, signalerEtape } from './etapes';
import { initialiserConnexion } from './connexion/actions';
import { initialiserTheme, refuserMenuContextuel } from '../theme/theme';
import '../theme/base.css';
import './poste.css';

refuserMenuContextuel();
initialiserTheme();
signalerEtape('interface');
ecouterOuverture();
const client = hote();
initialiserConnexion(client);
render(<App />, document.getElementById('app')!);
demarrer(client);
