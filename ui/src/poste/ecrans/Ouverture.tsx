// The root state `ouverture`: the first-opening wizard.
import { Assistant } from '../ouverture/Assistant';

export function Ouverture() {
  return <Assistant />;
}
