// The customer display's page: the screen facing the customer, fed only by the till's messages.

import { render } from 'preact';
import { initialiserTheme, refuserMenuContextuel } from '../theme/theme';
import { Afficheur } from './Afficheur';
import { ecouterPoste } from './reception';
import '../theme/base.css';
import './afficheur.css';

refuserMenuContextuel();
initialiserTheme();
render(<Afficheur />, document.getElementById('app')!);
ecouterPoste()
  .then(() => document.documentElement.setAttribute('data-pret', ''))
  .catch(() => document.documentElement.setAttribute('data-pret', ''));
