// The trades the wizard offers, the questions each one asks with their default answers, and the
// starter articles typical of each trade (names only: the shopkeeper types the prices).

export type CleQuestion = 'table' | 'preparation' | 'credit' | 'livraison' | 'reception' | 'peremption';
export type Reponses = Partial<Record<CleQuestion, boolean>>;

export type IdMetier = 'bar' | 'restaurant' | 'boutique' | 'boulangerie' | 'pharmacie' | 'quincaillerie' | 'cave' | 'autre';

export interface Metier {
  id: IdMetier;
  nom: string;
  exemple: string;
  secteur: string;
  typeProduit: string;
  /** The questions asked, in order, with their default answers. */
  questions: ReadonlyArray<readonly [CleQuestion, boolean]>;
  departs: readonly string[];
}

export const QUESTIONS: Readonly<Record<CleQuestion, { question: string; aide: string }>> = {
  table: { question: 'Vous servez à table ?', aide: 'Ouvre la Salle : le plan des tables et les additions.' },
  preparation: { question: 'Une cuisine ou un grill prépare les commandes ?', aide: "Ouvre la Passe : les bons arrivent là où l'on prépare." },
  credit: { question: 'Certains clients paient plus tard ?', aide: "Ouvre Clients : l'ardoise de chacun, au franc près." },
  livraison: { question: 'Vous livrez à domicile ?', aide: "Les livraisons se suivent sur Quillmark web et l'app du livreur." },
  reception: { question: 'Vous recevez vous-même les marchandises ?', aide: 'Garde Réception sur l\'accueil : le stock monte quand le fournisseur livre.' },
  peremption: { question: 'Vous suivez les dates de péremption ?', aide: 'Vos articles suivront leurs lots : chaque arrivage garde sa date.' },
};

export const METIERS: readonly Metier[] = [
  {
    id: 'bar', nom: 'Bar · maquis', exemple: 'Boissons, grillades, ambiance', secteur: 'Bar / Débit de boissons', typeProduit: 'Bières et spiritueux',
    questions: [['table', true], ['preparation', true], ['credit', false]],
    departs: [
      'Bière 65 cl', 'Bière 33 cl', 'Soda 33 cl', 'Eau minérale 1,5 L', 'Eau minérale 50 cl', 'Jus de bissap', 'Vin rouge (verre)',
      'Whisky (verre)', 'Brochettes de bœuf', 'Poulet braisé', 'Poisson braisé', 'Frites', 'Alloco',
    ],
  },
  {
    id: 'restaurant', nom: 'Restaurant', exemple: 'Plats, boissons, service en salle', secteur: 'Restaurant', typeProduit: 'Produits alimentaires',
    questions: [['table', true], ['preparation', true], ['credit', false]],
    departs: [
      'Plat du jour', 'Poulet DG', 'Ndolé viande', 'Poisson braisé', 'Riz sauce arachide', 'Salade composée', 'Frites', 'Plantain frit',
      'Soda 33 cl', 'Eau minérale 50 cl', 'Jus de gingembre', 'Café',
    ],
  },
  {
    id: 'boutique', nom: 'Boutique · alimentation', exemple: 'Produits du quotidien, épicerie', secteur: 'Épicerie', typeProduit: 'Produits alimentaires',
    questions: [['credit', true], ['reception', true], ['livraison', false]],
    departs: [
      'Riz 1 kg', 'Sucre 1 kg', 'Huile 1 L', 'Farine 1 kg', 'Lait en poudre', 'Sardines en boîte', 'Pâtes 500 g', 'Concentré de tomate',
      'Sel 500 g', 'Savon', 'Pain', 'Eau minérale 1,5 L',
    ],
  },
  {
    id: 'boulangerie', nom: 'Boulangerie', exemple: 'Pain, viennoiseries, pâtisserie', secteur: 'Boulangerie / Pâtisserie', typeProduit: 'Pain et viennoiseries',
    questions: [['credit', false], ['livraison', false]],
    departs: ['Baguette', 'Croissant', 'Pain au chocolat', 'Pain de mie', 'Beignets', 'Gâteau (part)', 'Café', 'Jus de fruits'],
  },
  {
    id: 'pharmacie', nom: 'Pharmacie', exemple: 'Médicaments, parapharmacie', secteur: 'Pharmacie', typeProduit: 'Médicaments',
    questions: [['peremption', true], ['reception', true]],
    departs: [
      'Paracétamol 500 mg', 'Ibuprofène 400 mg', 'Sérum physiologique', 'Pansements', 'Alcool à 70°', 'Vitamine C', 'Sirop contre la toux',
      'Moustiquaire',
    ],
  },
  {
    id: 'quincaillerie', nom: 'Quincaillerie', exemple: 'Outillage, matériaux, électricité', secteur: 'Quincaillerie', typeProduit: 'Quincaillerie et outillage',
    questions: [['credit', true], ['reception', true], ['livraison', true]],
    departs: ['Ciment 50 kg', 'Clous (kg)', 'Vis (boîte)', 'Marteau', 'Ampoule LED', 'Câble électrique (m)', 'Peinture 4 L', 'Cadenas'],
  },
  {
    id: 'cave', nom: 'Cave · dépôt de boissons', exemple: 'Vins, spiritueux, boissons en gros', secteur: 'Vente de boissons', typeProduit: 'Boissons',
    questions: [['credit', true], ['reception', true], ['livraison', false]],
    departs: ['Bière (casier)', 'Vin rouge 75 cl', 'Vin blanc 75 cl', 'Whisky 70 cl', 'Champagne', 'Soda (pack)', 'Eau minérale (pack)', 'Jus de fruits 1 L'],
  },
  {
    id: 'autre', nom: 'Autre commerce', exemple: 'Dites-le en deux mots', secteur: 'Autre', typeProduit: 'Autres',
    questions: [['credit', false], ['reception', true]],
    departs: [],
  },
];

export function metier(id: string | null | undefined): Metier | null {
  return METIERS.find((m) => m.id === id) ?? null;
}

/** Choosing a trade resets the answers to its defaults. */
export function reponsesParDefaut(m: Metier): Reponses {
  return Object.fromEntries(m.questions) as Reponses;
}

export const SECTEUR_LIBRE_MAX = 80;

/** "Encore {} petites questions". */
export const texteQuestions = (n: number) => `Encore ${n} petites questions`;
