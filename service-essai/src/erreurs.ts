// Errors in the shape PostgREST answers: { code, message, details, hint } with its HTTP status.

export class ErreurService extends Error {
  constructor(
    readonly code: string,
    message: string,
    readonly statut = statutPourCode(code),
    readonly details: string | null = null,
    readonly hint: string | null = null,
  ) {
    super(message);
  }

  corps() {
    return { code: this.code, details: this.details, hint: this.hint, message: this.message };
  }
}

function statutPourCode(code: string): number {
  if (code === '23505' || code === '23503') return 409;
  if (code === '42501') return 403;
  if (code === '42P01' || code === '42883' || code === 'PGRST205' || code === 'PGRST202') return 404;
  if (code === 'PGRST116') return 406;
  if (code === 'PGRST301' || code === 'PGRST303') return 401;
  return 400;
}

/** A refusal raised by a function of the service (`raise exception` in the real one). */
export const refus = (message: string, details: string | null = null) => new ErreurService('P0001', message, 400, details);
