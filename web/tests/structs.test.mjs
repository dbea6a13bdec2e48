// The engine's structs as the page reads them (web/structs.js), against
// the engine's own list of their fields (webLayout in
// web/engine/combo_web.cpp): the page reads every field the engine lists,
// and only those, each at the size the engine gives it; and the fields
// listed make up each struct whole, so that a field added to a struct but
// left out of the list shows too. The sizes of the page's numbers are
// written out here.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { kReads, listedFields } from '../structs.js';
import { buildWeb } from './helpers.mjs';

// The engine's list, read from an engine started on its own: the page's
// loader (loadEngine) would stop at the first difference.
const bytes = readFileSync(path.join(buildWeb, 'engine.wasm'));
const { exports } = new WebAssembly.Instance(new WebAssembly.Module(bytes),
                                             {});
exports._initialize();
const listed = listedFields(exports);

// The numbers the page reads, each as big as it is aligned in WebAssembly's
// 32-bit memory.
const kNumberBytes = { i32: 4, u32: 4, ptr: 4, f64: 8, u8: 1 };

// What the page reads a field as: one element's kind, and whether an array.
function kindOf(read) {
  return read.endsWith('[]') ? { of: read.slice(0, -2), array: true } :
      { of: read, array: false };
}

// How a kind is aligned: a number by its size, a struct by its most
// aligned field.
function alignment(of) {
  return kNumberBytes[of] ?? Math.max(...Object.values(kReads[of]).map(
      (read) => alignment(kindOf(read).of)));
}

const roundUp = (n, to) => Math.ceil(n / to) * to;
const types = [...new Set([...Object.keys(listed), ...Object.keys(kReads)])];

test('the page reads every field the engine lists, and no other', () => {
  for (const type of types) {
    assert.deepEqual(Object.keys(kReads[type] ?? {}).sort(),
                     Object.keys(listed[type]?.fields ?? {}).sort(), type);
  }
});

test('each field is read at the size the engine gives it', () => {
  for (const [type, reads] of Object.entries(kReads)) {
    for (const [name, read] of Object.entries(reads)) {
      const field = listed[type].fields[name];
      const { of, array } = kindOf(read);
      const size = kNumberBytes[of] ?? listed[of].size;
      assert.equal(field.size, size, `${type}.${name}: ${read}`);
      assert.equal(field.count > 0, array, `${type}.${name}: ${read}`);
    }
  }
});

test('the fields listed make up each struct whole', () => {
  for (const [type, { size, fields }] of Object.entries(listed)) {
    let end = 0;
    const inOrder = Object.entries(fields).sort(
        ([, a], [, b]) => a.offset - b.offset);
    for (const [name, field] of inOrder) {
      const { of } = kindOf(kReads[type][name]);
      assert.equal(field.offset, roundUp(end, alignment(of)),
                   `${type}.${name} is not where the field before it ends`);
      end = field.offset + field.size * Math.max(field.count, 1);
    }
    assert.equal(size, roundUp(end, alignment(type)),
                 `${type} does not end where its last field does`);
  }
});
