// The stand-in's clock (sales, cancellations, the demo's days, tokens): the machine's
// own, or one a test sets ("today is 15 March, 10:00 in the shop") that runs on from there, so that
// a test's days do not depend on when it runs. Tokens follow it too: the pages of such a test run on
// the same clock, and judge a token's expiry by it. On PostgreSQL, the adapter hands it to every
// transaction (`quillmark.maintenant`), which the database's clock reads.

export class Horloge {
  private decalage = 0;

  constructor(depart?: string | null) {
    this.regler(depart);
  }

  /** From `depart` (an ISO instant) on, or the machine's clock when null. */
  regler(depart?: string | null): void {
    if (depart == null || depart === '') {
      this.decalage = 0;
      return;
    }
    const instant = Date.parse(depart);
    if (Number.isNaN(instant)) throw new Error(`Instant invalide pour l'horloge du service d'essai : ${depart}`);
    this.decalage = instant - Date.now();
  }

  /** Milliseconds since 1970. */
  maintenant(): number {
    return Date.now() + this.decalage;
  }

  iso(decalageMs = 0): string {
    return new Date(this.maintenant() + decalageMs).toISOString();
  }
}
