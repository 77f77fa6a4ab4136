// SPDX-License-Identifier: MIT
// The core's JavaScript binding, added to the module (--post-js): answer(op, body) calls an
// operation with its arguments as JSON text and answers {status, binary, body, lines}, the body
// a string of JSON or, for a binary answer (the grid), a Uint8Array of its own.
Module['answer'] = function (op, body) {
  const encoder = new TextEncoder();
  const opBytes = encoder.encode(op);
  const bodyBytes = encoder.encode(body);
  const opAt = _malloc(opBytes.length + 1);
  const bodyAt = _malloc(bodyBytes.length + 1);
  try {
    HEAPU8.set(opBytes, opAt);
    HEAPU8.set(bodyBytes, bodyAt);
    const out = _lcr_call(opAt, opBytes.length, bodyAt, bodyBytes.length) >> 2;
    const binary = HEAP32[out + 1] !== 0;
    const at = HEAPU32[out + 2];
    const size = HEAPU32[out + 3];
    const decoder = new TextDecoder();
    return {
      status: HEAP32[out],
      binary: binary,
      body: binary ? HEAPU8.slice(at, at + size) : decoder.decode(HEAPU8.subarray(at, at + size)),
      lines: decoder.decode(HEAPU8.subarray(HEAPU32[out + 4], HEAPU32[out + 4] + HEAPU32[out + 5])),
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
