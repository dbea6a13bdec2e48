// The engine's plain structs, read where the engine says each field lies.
// The engine lists every field of every struct it fills for the page
// (webLayout, from web/engine/combo_web.cpp's kWebFields): its name, its
// offset, its size, and for an array its element's size and their count.
// Here the page says what it reads of each struct, by the field's name and
// as what (kReads); readStruct reads those fields at the engine's offsets.
// Nothing counts fields or bytes by hand: a field the page reads that the
// engine does not list, or lists at another size, stops the engine loading
// (readLayout), and web/tests/structs.test.mjs holds the two lists and the
// structs' sizes to each other.

// How the page reads a number: its size, how one is read from a DataView,
// and the typed array of an array of them. 'i32' and 'u32' are 32-bit
// integers, signed or not; 'ptr' an address in the engine's memory; 'f64'
// a double; 'u8' a byte.
export const kNumbers = {
  i32: { size: 4, get: (view, at) => view.getInt32(at, true),
         Array: Int32Array },
  u32: { size: 4, get: (view, at) => view.getUint32(at, true),
         Array: Uint32Array },
  ptr: { size: 4, get: (view, at) => view.getUint32(at, true),
         Array: Uint32Array },
  f64: { size: 8, get: (view, at) => view.getFloat64(at, true),
         Array: Float64Array },
  u8: { size: 1, get: (view, at) => view.getUint8(at), Array: Uint8Array },
};

// What the page reads of each struct, by field: a number (kNumbers), a
// struct by its name, or either followed by '[]' for an array of them. An
// array of bytes is read as the bytes themselves, in the engine's memory.
// The structs are declared in web/engine/combo_web.cpp (PromptAnswer and
// PromptAnswers in src/game/combo_dialogue.h) and web/engine/lab_web.h.
export const kReads = {
  WebTexts: {
    moves: 'WebMove[]', groups: 'WebGroup[]', lineMost: 'i32', typed: 'ptr',
    typedRoom: 'i32', englishLine: 'ptr', englishRoom: 'i32', english: 'ptr',
    output: 'ptr', lineRuns: 'ptr', queueLines: 'i32', snapshot: 'ptr',
    gameLow: 'u32', gameHigh: 'u32',
  },
  WebMove: { name: 'ptr', gloss: 'ptr', group: 'i32', reaction: 'i32' },
  WebGroup: { name: 'ptr', gloss: 'ptr' },
  WebSnapshot: {
    waiting: 'i32', outputLength: 'i32', comboBegan: 'i32', takenAt: 'i32',
    takenEnd: 'i32', lastStarter: 'i32', current: 'i32', chainLength: 'i32',
    chain: 'i32[]', links: 'u8[]', answers: 'PromptAnswers',
    hintCount: 'i32', hints: 'WebHint[]', hintCombos: 'f64', hintBest: 'i32',
    estimated: 'i32', summaryLength: 'i32', summary: 'u8[]',
    starterLongest: 'i32', starterCombos: 'f64', starterExample: 'i32[]',
  },
  PromptAnswers: { answers: 'PromptAnswer[]', count: 'i32' },
  PromptAnswer: { answer: 'i32', move: 'i32', name: 'ptr', gloss: 'ptr' },
  WebHint: {
    combos: 'f64', next: 'i32', longest: 'i32', shortest: 'i32',
    endsCombo: 'i32',
  },
  WebLineRun: {
    lineBreaks: 'i32', comboBegan: 'i32', going: 'i32', takenAt: 'i32',
    takenEnd: 'i32', lastStarter: 'i32',
  },
  WebLongest: { count: 'i32', moves: 'i32[]' },
  WebLab: {
    rowCount: 'i32', rowsDone: 'i32', countsKnown: 'i32', unitCount: 'i32',
    pointCount: 'f64', rows: 'WebLabRow[]',
  },
  WebLabRow: {
    first: 'i32', shortestLow: 'i32', shortestHigh: 'i32', longestLow: 'i32',
    longestHigh: 'i32', example: 'i32[]', estimate: 'f64', atLeast: 'u8[]',
    combos: 'u8[]',
  },
  WebTableText: {
    text: 'ptr', textRoom: 'i32', name: 'ptr', nameRoom: 'i32',
    message: 'ptr', low: 'u32', high: 'u32',
  },
};

// A WebField of webLayout: five 32-bit numbers (the struct's name, the
// field's name, its offset, its size, its count), after the list's own
// two (how many entries, where they are).
const kEntryWords = 5;

// The engine's list of fields (webLayout), as {type: {size, fields: {name:
// {offset, size, count}}}}: each struct's size, and for each field its
// offset, its size (of one element, for an array) and its count (0 for a
// field that is not an array).
export function listedFields(exports) {
  const view = new DataView(exports.memory.buffer);
  const heap = new Uint8Array(exports.memory.buffer);
  const text = (at) => String.fromCharCode(...heap.subarray(at,
                                                            heap.indexOf(0, at)));
  const layout = exports.webLayout();
  const count = view.getInt32(layout, true);
  const first = view.getUint32(layout + 4, true);
  const structs = {};
  for (let i = 0; i < count; ++i) {
    const word = (k) => view.getInt32(first + 4 * (kEntryWords * i + k), true);
    const type = text(word(0));
    const [offset, size, elements] = [word(2), word(3), word(4)];
    structs[type] ??= { size: 0, fields: {} };
    if (word(1) === 0) structs[type].size = size;
    else structs[type].fields[text(word(1))] = { offset, size, count: elements };
  }
  return structs;
}

// A kind of kReads: what one element is, and whether it is an array.
function kindOf(read) {
  const array = read.endsWith('[]');
  return { of: array ? read.slice(0, -2) : read, array };
}

// The size of one element of a kind, as the page reads it.
function elementSize(structs, of) {
  return kNumbers[of]?.size ?? structs[of]?.size;
}

// The reader of one field, at the struct's address: a number, a struct
// (readFields), an Array of either, or for an array of bytes a view of the
// engine's memory, which the engine may write over. An array of numbers is
// read through a typed array, which C's alignment of the field allows.
function fieldReader(memory, plans, { of, array, offset, size, count }) {
  const view = new DataView(memory.buffer);
  const number = kNumbers[of];
  if (!array) {
    return number ? (at) => number.get(view, at + offset) :
        (at) => readFields(plans, of, at + offset);
  }
  if (of === 'u8') return (at) => new Uint8Array(memory.buffer, at + offset,
                                                  count);
  if (number) {
    return (at) => Array.from(new number.Array(memory.buffer, at + offset,
                                               count));
  }
  return (at) => {
    const list = new Array(count);
    for (let i = 0; i < count; ++i) {
      list[i] = readFields(plans, of, at + offset + i * size);
    }
    return list;
  };
}

// Every field the page reads of the struct `type` at address, as an object.
function readFields(plans, type, address) {
  const out = {};
  for (const [name, read] of plans[type].readers) out[name] = read(address);
  return out;
}

// How the page reads each struct, from the engine's list: for each struct
// of kReads, {size, fields: {name: {of, array, offset, size, count,
// read}}, readers: [[name, read], ...]}, where `of` is what one element is
// read as, and read(address) reads the field of the struct at address.
// Throws where the engine does not list a field the page reads, or lists
// it at another size or not as the array the page reads (or the other way
// round): the engine and the page were built apart.
export function readLayout(exports) {
  const structs = listedFields(exports);
  const plans = {};
  for (const [type, reads] of Object.entries(kReads)) {
    plans[type] = { size: structs[type]?.size, fields: {}, readers: [] };
    for (const [name, read] of Object.entries(reads)) {
      const field = structs[type]?.fields[name];
      const { of, array } = kindOf(read);
      if (!field || field.size !== elementSize(structs, of) ||
          (field.count > 0) !== array) {
        throw new Error(`the engine has no ${type}.${name} of ${read}: ` +
                        'web/engine and web/structs.js differ');
      }
      const plan = { of, array, ...field };
      plan.read = fieldReader(exports.memory, plans, plan);
      plans[type].fields[name] = plan;
      plans[type].readers.push([name, plan.read]);
    }
  }
  return plans;
}

// The struct of the given type at address, as a plain object of the
// fields the page reads (kReads), or of those named only: numbers as
// numbers, a struct as an object of its own, an array as an Array, and an
// array of bytes as a view of the engine's memory, which the engine may
// write over.
export function readStruct(engine, type, address, names = null) {
  if (names === null) return readFields(engine.layout, type, address);
  const { fields } = engine.layout[type];
  const out = {};
  for (const name of names) out[name] = fields[name].read(address);
  return out;
}
