// What test harnesses import.
export { ServiceEssai, demarrerServiceEssai, type OptionsService } from './serveur.ts';
export type { DonneesEssai, Egal, UtilisateurEssai } from './donnees.ts';
export { DEMO, COMPTES, DEMO_STOCK, type CompteDemo } from './demo.ts';
export { REGLAGES_PAR_DEFAUT, type Reglages } from './reglages.ts';
export type { Pannes, Lenteur } from './pannes.ts';
