// What the station's shell injects into every page it shows, before the page's own scripts run.
// Outside the station (a plain browser, tests) `window.__QUILLMARK__` is absent; only src/pont/
// reads it.
//
// Every promise settles: a refused or failing call rejects with one text (the station's French
// sentence, or the shell's English refusal for an unknown command, a window not permitted or a bad
// argument).

export interface CoquilleQuillmark {
  /** Label of the window showing this page: "main", "demarrage" or "afficheur". */
  readonly fenetre: string;
  /** Runs a station command with its named arguments; resolves with its JSON value. */
  invoke<T = unknown>(commande: string, args?: Record<string, unknown>): Promise<T>;
  /** Listens to an event sent to this window; resolves with the function that stops listening. */
  listen<T = unknown>(evenement: string, gestionnaire: (charge: T) => void): Promise<() => void>;
  /** Sends an event to the window with this label. */
  emit(fenetre: string, evenement: string, charge?: unknown): Promise<void>;
  /** Application version ("0.1.15"); `main` and `demarrage` only. */
  version(): Promise<string>;
  /** Writes one line to the station's log under this window's target; `main` only. */
  journal(niveau: 'erreur' | 'alerte' | 'info', message: string): Promise<void>;
  /** Opens an external http(s), mailto or tel URL with the system's program for it; `main` only. */
  ouvrir(url: string): Promise<void>;
  /** Restarts the station process; `main` only. */
  redemarrer(): Promise<void>;
  /** Notification permission state and notifications; `main` only. */
  permissionNotifications(): Promise<'granted' | 'denied'>;
  notifier(titre: string, corps: string): Promise<void>;
  /** The quillmark: URLs the station was launched with (empty when none); `main` only. */
  liensDeLancement(): Promise<string[]>;
}

declare global {
  interface Window {
    __QUILLMARK__?: CoquilleQuillmark;
  }
}
