// The printers installed in Windows as the station lists them (none outside the shell), for the
// printer window and the first-opening wizard, which ranks them with `classerImprimantes`.

import { invoke } from '../../pont/pont';
import { lireImprimantesInstallees, type ImprimanteInstallee } from '../../regles/impression/impression';

export async function listerImprimantes(): Promise<ImprimanteInstallee[]> {
  return lireImprimantesInstallees(await invoke('imprimantes_lister'));
}
