// The opening window's page: shows the till's current loading step, which the till page sends as
// "demarrage-etape" events once this page has said "demarrage-ecoute".

import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { ecouter, emettre, version as lireVersion } from '../pont/pont';
import { AffichageEtape } from './AffichageEtape';
import { estEtape, EVENEMENT_ECOUTE, EVENEMENT_ETAPE, type Etape } from './etapes';
import { initialiserTheme, refuserMenuContextuel } from '../theme/theme';
import '../theme/base.css';

function Ouverture() {
  const [etape, setEtape] = useState<Etape>('interface');
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    document.documentElement.setAttribute('data-pret', '');
    let arreter: (() => void) | undefined;
    let fini = false;
    void lireVersion().then((v) => !fini && setVersion(v));
    ecouter<unknown>(EVENEMENT_ETAPE, (charge) => {
      if (estEtape(charge)) setEtape(charge);
    })
      .then((a) => {
        arreter = a;
        if (fini) a();
        else emettre('main', EVENEMENT_ECOUTE).catch(() => {});
      })
      .catch(() => {});
    return () => {
      fini = true;
      arreter?.();
    };
  }, []);

  return <AffichageEtape etape={etape} version={version} />;
}

refuserMenuContextuel();
initialiserTheme();
render(<Ouverture />, document.getElementById('app')!);
