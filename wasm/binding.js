// SPDX-License-Identifier: MIT
// The core's JavaScript binding, added to the module (--post-js): answer(op, body) calls an
// operation with its arguments as JSON text and answers {status, binary, body, lines}, the body
// a string of JSON or, for a binary answer (the grid), a Uint8Array of its own.
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The module's memory that a call's texts are written into, kept from call to call and grown
// when a call needs more: two allocations for each call cost more than a short calculation.
let textsAt = 0;
let textsRoom = 0;
function room(bytes) {
  if (bytes > textsRoom) {
    if (textsAt !== 0) _free(textsAt);
    textsRoom = Math.max(bytes, 2 * textsRoom, 4096);
    textsAt = _malloc(textsRoom);
  }
  return textsAt;
}

// Writes `text` as UTF-8 at `at`, in at most `most` bytes (3 a UTF-16 unit); answers its bytes.
function utf8(text, at, most) {
  return encoder.encodeInto(text, HEAPU8.subarray(at, at + most)).written;
}

Module['answer'] = function (op, body) {
  const opMost = op.length * 3;
  const at = room(opMost + body.length * 3);
  const opSize = utf8(op, at, opMost);
  const bodySize = utf8(body, at + opSize, body.length * 3);
  const out = _lcr_call(at, opSize, at + opSize, bodySize) >> 2;
  const binary = HEAP32[out + 1] !== 0;
  const bodyAt = HEAPU32[out + 2];
  const size = HEAPU32[out + 3];
  const linesAt = HEAPU32[out + 4];
  const linesSize = HEAPU32[out + 5];
  return {
    status: HEAP32[out],
    binary: binary,
    body: binary
      ? HEAPU8.slice(bodyAt, bodyAt + size)
      : decoder.decode(HEAPU8.subarray(bodyAt, bodyAt + size)),
    lines: linesSize === 0 ? '' : decoder.decode(HEAPU8.subarray(linesAt, linesAt + linesSize)),
  };
};

// Whether the model's debug and printed lines come with each answer (for the exactness tests).
Module['keepLines'] = function (keep) {
  _lcr_keep_lines(keep ? 1 : 0);
};
