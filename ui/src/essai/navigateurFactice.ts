// A minimal browser surface for unit tests running under Node: window, local and session storage.
// Each call starts from empty storages.

export class StockageMemoire implements Storage {
  private m = new Map<string, string>();
  get length() {
    return this.m.size;
  }
  clear() {
    this.m.clear();
  }
  getItem(k: string) {
    return this.m.get(k) ?? null;
  }
  key(i: number) {
    return [...this.m.keys()][i] ?? null;
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
  setItem(k: string, v: string) {
    this.m.set(k, String(v));
  }
}

export function installerNavigateurFactice(): void {
  const g = globalThis as unknown as Record<string, unknown>;
  g.window = globalThis;
  g.localStorage = new StockageMemoire();
  g.sessionStorage = new StockageMemoire();
  delete g.__QUILLMARK__;
  delete g.__DOUBLE__;
}
