// SPDX-License-Identifier: MIT
// The core's JavaScript binding, added to the module (--post-js): answer(op, body) calls an
// operation with its arguments as JSON text and answers {status, binary, body, lines}, the body
// a string of JSON or, for a binary answer (the grid), a Uint8Array of its own.
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Writes `text` as UTF-8 into the module's memory, answers [address, bytes]; _free the address.
function utf8(text) {
  const most = text.length * 3;
  const at = _malloc(most + 1);
  return [at, encoder.encodeInto(text, HEAPU8.subarray(at, at + most)).written];
}

Module['answer'] = function (op, body) {
  const [opAt, opSize] = utf8(op);
  const [bodyAt, bodySize] = utf8(body);
  try {
    const out = _lcr_call(opAt, opSize, bodyAt, bodySize) >> 2;
    const binary = HEAP32[out + 1] !== 0;
    const at = HEAPU32[out + 2];
    const size = HEAPU32[out + 3];
    const linesAt = HEAPU32[out + 4];
    return {
      status: HEAP32[out],
      binary: binary,
      body: binary ? HEAPU8.slice(at, at + size) : decoder.decode(HEAPU8.subarray(at, at + size)),
      lines: decoder.decode(HEAPU8.subarray(linesAt, linesAt + HEAPU32[out + 5])),
    };
  } finally {
    _free(opAt);
    _free(bodyAt);
  }
};

// Whether the model's debug and printed lines come with each answer (for the exactness tests).
Module['keepLines'] = function (keep) {
  _lcr_keep_lines(keep ? 1 : 0);
};
