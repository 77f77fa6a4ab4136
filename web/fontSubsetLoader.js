// SPDX-License-Identifier: MIT
// Cuts each font down to the scripts and symbols a page of figures can show. WebKit reads every
// glyph of a web font when it adds it (its character set for the font matcher): the whole Inter
// cost the window tens of milliseconds before the first result. A character outside these ranges
// falls back to a system font.
const subsetFont = require('subset-font');

const RANGES = [
  [0x20, 0x7e], // ASCII
  [0xa0, 0x17f], // Latin-1 and Latin Extended-A
  [0x370, 0x3ff], // Greek (µ, Ω, θ, π)
  [0x2000, 0x20cf], // punctuation, super- and subscripts, currency
  [0x2100, 0x214f], // letterlike symbols (the ohm sign)
  [0x2190, 0x22ff], // arrows, mathematical operators
  [0x25a0, 0x25ff], // geometric shapes
  [0x2700, 0x27bf], // dingbats
];
const TEXT = RANGES.map(([from, to]) =>
  Array.from({ length: to - from + 1 }, (_, i) => String.fromCodePoint(from + i)).join(''),
).join('');

// What the page's text uses: composition, kerning, ligatures and tabular figures.
const FEATURES = ['ccmp', 'locl', 'mark', 'mkmk', 'kern', 'liga', 'calt', 'tnum'];

module.exports = function fontSubsetLoader(source) {
  const done = this.async();
  subsetFont(source, TEXT, { targetFormat: 'truetype', keepFeatures: FEATURES }).then(
    (font) => done(null, font),
    (error) => done(error),
  );
};
module.exports.raw = true;
