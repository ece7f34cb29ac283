// A dialog's first field takes the focus as the dialog opens: before it is painted, so no key typed
// or touch made in the dialog meanwhile is taken away from the field that got it.

import { useLayoutEffect, type MutableRef } from 'preact/hooks';

export function useFocusInitial(carte: MutableRef<HTMLElement | null>, selecteur: string): void {
  useLayoutEffect(() => {
    const c = carte.current;
    if (!c || c.contains(document.activeElement)) return;
    c.querySelector<HTMLElement>(selecteur)?.focus();
  }, []);
}
