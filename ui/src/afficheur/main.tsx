import { render } from 'preact';
import { refuserMenuContextuel } from '../theme/theme';

refuserMenuContextuel();
render(<main>Quillmark Poste</main>, document.getElementById('app')!);
