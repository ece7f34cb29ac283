import { render } from 'preact';

render(<main>Quillmark Poste</main>, document.getElementById('app')!);
