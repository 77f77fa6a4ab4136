// SPDX-License-Identifier: MIT
// The fonts and the colours of both themes, as custom properties the components read through
// their shadow roots. Contrast pairs meet WCAG AA: body text ≥ 4.5:1, borders and focus ≥ 3:1.
import inter400 from '@expo-google-fonts/inter/400Regular/Inter_400Regular.ttf';
import inter500 from '@expo-google-fonts/inter/500Medium/Inter_500Medium.ttf';
import inter600 from '@expo-google-fonts/inter/600SemiBold/Inter_600SemiBold.ttf';
import inter700 from '@expo-google-fonts/inter/700Bold/Inter_700Bold.ttf';

import { LIGHT_COLOURS } from './palette';

const fontFaces = (
  [
    [inter400, 400],
    [inter500, 500],
    [inter600, 600],
    [inter700, 700],
  ] as const
)
  .map(
    ([url, weight]) =>
      `@font-face { font-family: Inter; font-weight: ${weight}; font-display: swap; src: url("${url}") format("truetype"); }`,
  )
  .join('\n');

const themes = `
:root {
  color-scheme: light;
${LIGHT_COLOURS}}
:root[data-theme='dark'] {
  color-scheme: dark;
  --bg: #0e131a;
  --surface: #18202b;
  --field: #111821;
  --text: #e9edf3;
  --muted: #a8b3c3;
  --border: #7a879a;
  --accent: #7aa7ff;
  --on-accent: #0b1220;
  --focus: #9cc0ff;
  --error: #ff8f85;
  --ok: #6fd08c;
  --warn-bg: #33240e;
  --warn-border: #f0a04b;
  --warn-text: #ffd9a8;
  --stale: #9aa4b2;
  --stale-bg: #2a313c;
  --stale-text: #c9d1dc;
  --caution: #e8c15a;
  --caution-bg: #3a3016;
  --caution-text: #f5dc93;
  --level: #c4a5ff;
  --level-bg: #2a1f45;
  --level-text: #e0d2ff;
  --error-bg: #3b1a18;
  --zone-1: #2f6ea3;
  --zone-2: #86b9d1;
  --zone-3: #d99348;
  --zone-4: #b8322c;
  --map-none: #2b313a;
  --map-level: #4a3d6b;
  --map-hatch: #f1f5f9;
  --map-line: #f8fafc;
  --map-point: #ffffff;
  --curve-1: #7aa7ff;
  --curve-2: #f0a04b;
  --curve-3: #3ccf9f;
  --curve-4: #e59acb;
}
html {
  font-size: 15px;
}
html, body {
  margin: 0;
  height: 100%;
  background: var(--bg);
  color: var(--text);
  font-family: Inter, system-ui, sans-serif;
  line-height: 1.35;
}
/* The full-size window: everything is sized in rem, so one step scales the whole page. */
@media (min-width: 1400px) and (min-height: 900px) {
  html { font-size: 19px; }
}
`;

/**
 * Puts the fonts and the theme colours into the document, as an adopted style sheet: the
 * program's Content-Security-Policy refuses inline <style> elements.
 */
export function installTheme(): void {
  const text = `${fontFaces}\n${themes}`;
  if (document.adoptedStyleSheets === undefined) {
    // An older engine: a style element, which then needs a policy that allows it.
    const style = document.createElement('style');
    style.textContent = text;
    document.head.append(style);
    return;
  }
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(text);
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
}
