// The printers installed in Windows as the station lists them (none outside the shell), for the
// printer window and the first-opening wizard, which ranks them with `classerImprimantes`. A printer
// whose first ticket the user saw come out counts as a receipt printer.

import { invoke } from '../../pont/pont';
import { lireImprimantesInstallees, selonConfirmations, type ImprimanteInstallee } from '../../regles/impression/impression';
import { CLE_MATERIEL, lireMateriel } from '../../regles/ouverture/materiel';
import { lireLocal } from '../../commun/stockage';

export async function listerImprimantes(): Promise<ImprimanteInstallee[]> {
  const liste = lireImprimantesInstallees(await invoke('imprimantes_lister'));
  return selonConfirmations(liste, lireMateriel(lireLocal(CLE_MATERIEL)).sorties);
}
