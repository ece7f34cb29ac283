// Whether the customer display window is open, and on which monitor, as far as the till knows.

import { signal } from '@preact/signals';

export const afficheurOuvert = signal(false);
export const ecranAfficheur = signal<string | null>(null);
