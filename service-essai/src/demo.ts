// The keys of the demo shop that supabase/seed.sql writes (a bar-restaurant, a neighbouring
// grocery, a personal space), so that tests and demos can name its rows; the accounts' passwords
// are settings the service gives them. The rows themselves live in the seed only.
const ident = (genre: number, n: number) =>
  `${genre.toString(16).padStart(8, '0')}-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;

export interface CompteDemo { id: string; email: string; motDePasse: string; nom: string; role: string | null }

/**
 * The demo accounts. Their passwords are settings of the demo (published in the README), hashed onto
 * their users each time the service opens the database; only the hashes are stored.
 */
export const COMPTES = {
  proprietaire: { id: ident(1, 1), email: 'proprietaire@maquis-essai.cm', motDePasse: 'Baobab-Proprio-1', nom: 'Awa Ndong', role: 'owner' },
  gerant: { id: ident(1, 2), email: 'gerant@maquis-essai.cm', motDePasse: 'Baobab-Gerant-2', nom: 'Paul Mba', role: 'manager' },
  caissiere: { id: ident(1, 3), email: 'clarisse@maquis-essai.cm', motDePasse: 'Baobab-Caisse-3', nom: 'Clarisse Obiang', role: 'cashier' },
  caissier: { id: ident(1, 4), email: 'junior@maquis-essai.cm', motDePasse: 'Baobab-Caisse-4', nom: 'Junior Ella', role: 'cashier' },
  personnel: { id: ident(1, 5), email: 'sandrine@boutique-essai.cm', motDePasse: 'Boutique-Perso-5', nom: 'Sandrine Nze', role: null },
  voisin: { id: ident(1, 6), email: 'patron@epicerie-essai.cm', motDePasse: 'Epicerie-Voisin-6', nom: 'Marc Essono', role: 'owner' },
} satisfies Record<string, CompteDemo>;

export const DEMO = {
  organisation: ident(2, 1),
  nomOrganisation: 'Maquis Le Baobab',
  organisationVoisine: ident(2, 2),
  entrepot: ident(3, 1),
  entrepotBar: ident(3, 2),
  listeHappyHour: ident(4, 1),
  /** A few named rows for tests: a beer with its crate, a dish with a side option, a client. */
  produits: {
    regab: ident(5, 1), casierRegab: ident(7, 1), pouletBraise: ident(5, 26), alloco: ident(5, 34),
    optionAlloco: ident(9, 2),
  },
  clientHotel: ident(10, 1),
  comptes: COMPTES,
};

/** The seed's stock keys: suppliers, purchase orders (sent, partly received, draft), the lot-tracked wine. */
export const DEMO_STOCK = {
  fournisseurs: { brasserie: ident(18, 1), cave: ident(18, 2), marche: ident(18, 3) },
  commandes: { envoyee: ident(19, 1), partielle: ident(19, 2), brouillon: ident(19, 3) },
  vinBordeaux: ident(5, 16),
  /** Barcode of the crate of 12 Régab. */
  codeCasierRegab: '3000000000001',
};
