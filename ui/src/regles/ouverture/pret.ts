// The final screen's sentences and the team invitations.

export function texteArticles(n: number): string {
  if (n === 0) {
    return 'Votre commerce est enregistré. Pour garnir le comptoir, créez vos articles sur Quillmark web : la tuile « Quillmark web » de l\'accueil vous y mène.';
  }
  return `Votre commerce est enregistré, et ${n} article${n > 1 ? 's sont' : ' est'} au comptoir. Les autres s'ajoutent sur Quillmark web : la tuile « Quillmark web » de l'accueil vous y mène.`;
}

export function texteCaisse(fond: string | null): string {
  return fond === null
    ? 'La caisse n\'est pas encore ouverte : le Comptoir vous demandera le fond de caisse.'
    : `Votre caisse est ouverte, avec un fond de ${fond}. Le soir, la tuile « Clôture de caisse » la fermera.`;
}

export const lienInvitation = (site: string, jeton: string) => `${site}/join/${jeton}`;

export function messageWhatsApp(commerce: string, lien: string): string {
  return `${commerce} vous invite à tenir la caisse sur Quillmark. Ouvrez ce lien pour rejoindre l'équipe : ${lien}`;
}

export const adresseWhatsApp = (message: string) => `https://wa.me/?text=${encodeURIComponent(message)}`;
