// The table lab's side of the engine (web/engine/lab_web.cpp), as the page
// and its tests use it: the table every combo starts with, the atlas of a
// table as far as it is known (WebLab), and the table file written and
// read as combo-atlas writes and reads it (WebTableText), each struct read
// where the engine says its fields lie (structs.js).

import { readStruct } from './structs.js';

const ascii = new TextDecoder('latin1');
const nameEncoder = new TextEncoder();

// A table as the page holds it: a BigInt of 64 bits, bit (k - 1) * 8 +
// (j - 1) set for a link from move k to move j; the engine takes it in two
// 32-bit halves, the low one first.
export function tableHalves(table) {
  return [Number(table & 0xffffffffn) | 0, Number(table >> 32n) | 0];
}

// Sets the table every combo starts with from the next session on.
export function setTable(engine, table) {
  engine.exports.webSetTable(...tableHalves(table));
}

// A NUL-terminated text of the engine's, in ASCII.
function asciiAt(heap, at) {
  return ascii.decode(heap.subarray(at, heap.indexOf(0, at)));
}

// The bytes of a char array up to its NUL, as text.
function textOf(bytes) {
  return ascii.decode(bytes.subarray(0, bytes.indexOf(0)));
}

// The atlas of table as far as it is known (WebLab): for each starter, the
// fewest and the most moves as {low, high} (exact where they are equal),
// the first longest, the estimate of the count and a proven lower bound on
// it (decimal text), and the exact count once known (else ''); with the
// work of the exact count, in units and in evaluation points.
export function readLab(engine, address) {
  const lab = readStruct(engine, 'WebLab', address);
  const rows = lab.rows.slice(0, lab.rowCount).map((row) => ({
    first: row.first,
    shortest: { low: row.shortestLow, high: row.shortestHigh },
    longest: { low: row.longestLow, high: row.longestHigh },
    example: row.example.slice(0, row.longestLow),
    estimate: row.estimate,
    atLeast: textOf(row.atLeast),
    combos: textOf(row.combos),
  }));
  return { rows, rowsDone: lab.rowsDone, countsKnown: lab.countsKnown === 1,
           unitCount: lab.unitCount, pointCount: lab.pointCount };
}

// Where a table file's bytes and name go, and what the last read found
// (WebTableText).
function tableText(engine) {
  return readStruct(engine, 'WebTableText', engine.exports.webTableText());
}

// The table file of table, as combo-atlas --print-table writes one.
export function tableFile(engine, table) {
  const { text } = tableText(engine);
  const n = engine.exports.webWriteTable(...tableHalves(table));
  return ascii.decode(engine.heap.subarray(text, text + n));
}

// Reads the bytes of a table file named name as combo-atlas --table reads
// one: {table}, or {error} with the line combo-atlas writes for it. Bytes
// past the most a file may hold are not passed on: the engine refuses the
// file at the first of them.
export function readTableFile(engine, name, bytes) {
  const { heap, exports } = engine;
  const io = tableText(engine);
  const n = Math.min(bytes.length, io.textRoom);
  heap.set(bytes.subarray(0, n), io.text);
  const { written } = nameEncoder.encodeInto(name,
      heap.subarray(io.name, io.name + io.nameRoom));
  const read = exports.webReadTable(written, n) === 1;
  const { low, high, message } = tableText(engine);
  return read ? { table: (BigInt(high) << 32n) | BigInt(low) } :
      { error: asciiAt(heap, message) };
}
