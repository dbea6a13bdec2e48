// The engine, compiled to WebAssembly, as the page and its tests use it:
// loading it, its memory, the dialogue run line by line, decoding its
// texts, and the plain structs it fills (WebTexts, read once; WebSnapshot,
// read once per change; WebLongest), each field read where the engine
// says it lies (structs.js). The table lab's side of the engine is in
// lab_engine.js.
//
// Nothing here decides anything: which answers a prompt takes, what a
// message says, how a number or a full-width digit is read all come from
// the engine.

import { readLayout, readStruct } from './structs.js';

const sjis = new TextDecoder('shift_jis');
const latin = new TextDecoder('latin1');
const encoder = new TextEncoder();

// What the dialogue waits for (WebWaiting), and the mark of a link
// (WebLinkMark), by the engine's numbers.
const kWaiting = ['ended', 'starter', 'next-move', 'replay'];
const kLinkMarks = ['none', 'open', 'used', 'next'];
// The fields of the last run, at the head of WebSnapshot.
const kRunFields = ['waiting', 'outputLength', 'comboBegan', 'takenAt',
                    'takenEnd', 'lastStarter'];

// The NUL-terminated text at pointer, decoded once: the engine's texts
// never change, so each is kept by its address.
function textAt(engine, pointer, decoder = sjis) {
  let text = engine.textCache.get(pointer);
  if (text === undefined) {
    const { heap } = engine;
    text = decoder.decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
    engine.textCache.set(pointer, text);
  }
  return text;
}

// WebTexts: the move kinds and their groups, named, and where the buffers
// are.
function readTexts(engine) {
  const t = readStruct(engine, 'WebTexts', engine.exports.webTexts());
  const named = ({ name, gloss }) => ({ name: textAt(engine, name),
                                        gloss: textAt(engine, gloss, latin) });
  return {
    // move k at k - 1: {name, gloss, group, reaction}
    moves: t.moves.map((m) => ({ ...named(m), group: m.group,
                                 reaction: m.reaction })),
    groups: t.groups.map(named),  // {name, gloss}
    lineMost: t.lineMost,  // the most bytes one line may have
    typed: t.typed,
    typedRoom: t.typedRoom,
    englishLine: t.englishLine,
    englishRoom: t.englishRoom,
    english: t.english,
    output: t.output,
    lineRuns: t.lineRuns,
    queueLines: t.queueLines,
    snapshot: t.snapshot,
    // The game's table, as tableHalves reads a table.
    gameTable: (BigInt(t.gameHigh) << 32n) | BigInt(t.gameLow),
  };
}

// Where the fields of a WebLineRun are in engine.lineRuns, an Int32Array
// of the runs one after another, in 32-bit numbers: {stride, at:
// {lineBreaks, comboBegan, ...}}, a run every stride numbers, and each
// field that far into its run.
function lineRunIndex(engine) {
  const { size, fields } = engine.layout.WebLineRun;
  const at = {};
  for (const [name, { offset }] of Object.entries(fields)) at[name] = offset / 4;
  return { stride: size / 4, at };
}

// Loads the engine from the bytes of engine.wasm, at once: it is small
// enough to compile in a moment. It needs nothing from outside: its console
// is in memory, and it imports nothing. Its memory never grows, so one view
// of it serves for good.
export function loadEngine(bytes) {
  const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), {});
  const { exports } = instance;
  exports._initialize();
  const engine = {
    exports,
    heap: new Uint8Array(exports.memory.buffer),
    view: new DataView(exports.memory.buffer),
    layout: readLayout(exports),  // how the page reads each struct
    textCache: new Map(),
    texts: null,
    lineRuns: null,
    lineRun: null,
    putEnds: null,
  };
  engine.texts = readTexts(engine);
  // Where queueMany says where each line ends.
  engine.putEnds = new Uint32Array(exports.memory.buffer, exports.webPutEnds(),
                                   engine.texts.queueLines);
  // The WebLineRun of each line runEach ran, read in place, as runEach
  // leaves them: field f of line i at lineRuns[i * lineRun.stride +
  // lineRun.at.f] (see lineRunAt).
  engine.lineRun = lineRunIndex(engine);
  engine.lineRuns = new Int32Array(exports.memory.buffer,
                                   engine.texts.lineRuns,
                                   engine.lineRun.stride *
                                       engine.texts.queueLines);
  return engine;
}

// The fields of the last run, at the head of the snapshot.
function readRun(engine, address) {
  const run = readStruct(engine, 'WebSnapshot', address, kRunFields);
  const { output } = engine.texts;
  return {
    waiting: kWaiting[run.waiting],
    // Its output, in the engine's memory: the next run writes over it.
    output: engine.heap.subarray(output, output + run.outputLength),
    comboBegan: run.comboBegan,  // where the combo began in its input, or -1
    // Where the last answer it took began (before the white space in front
    // of it) and ended in its input, or -1: undo cuts the input there.
    takenAt: run.takenAt,
    takenEnd: run.takenEnd,
    lastStarter: run.lastStarter,  // the starter just used, 0 if none
  };
}

// Runs the dialogue on over the lines queued. Returns the run: whether the
// dialogue waits for the next line (going), what it waits for, its output,
// where in its input the current combo began and the last answer taken,
// and the starter just used.
export function runEngine(engine) {
  const going = engine.exports.webRun() === 1;
  return { going, ...readRun(engine, engine.texts.snapshot) };
}

// Starts a new dialogue and runs it up to its first prompt: a new session,
// or, given the starter just used there, the combo where it began.
export function startEngine(engine, lastStarter = 0) {
  engine.exports.webStart(lastStarter);
  return runEngine(engine);
}

// Runs the lines queued each in a run of its own (webRunEach), and returns
// how many ran: all, or up to the one at which the dialogue ended. What
// each did is in engine.lineRuns (see lineRunAt). Only the last line's
// output is kept.
export function runEach(engine) {
  return engine.exports.webRunEach();
}

// What line i of the last runEach did (WebLineRun): the line breaks in its
// output (lineBreaks), where in it the current combo began (comboBegan, -1
// if it did not), 1 if the dialogue waits for the next line (going, else
// 0), where the answer it took began and ended (takenAt, takenEnd; -1s if
// none), and the starter just used (lastStarter).
export function lineRunAt(engine, i) {
  const { stride, at } = engine.lineRun;
  const run = {};
  for (const [name, k] of Object.entries(at)) {
    run[name] = engine.lineRuns[i * stride + k];
  }
  return run;
}

// Queues bytes as one line for runEach. Returns false if the queue has no
// room for them: run it first.
export function queueForEach(engine, bytes) {
  const { exports, heap } = engine;
  if (bytes.length > exports.webLineRoom()) return false;
  if (bytes.length === 1) heap[exports.webLineBuffer()] = bytes[0];
  else heap.set(bytes, exports.webLineBuffer());
  exports.webQueueLine(bytes.length);
  return true;
}

// How many bytes, line ends included, and how many lines queueMany may
// queue at once, on an empty queue.
export function queueRoom(engine) {
  return { bytes: engine.exports.webLineRoom() + 1,
           lines: engine.texts.queueLines };
}

// Queues count lines for runEach in one step into the engine: line i is
// bytes[start .. ends[first + i]), start being where the line before it
// ends (from, for the first). REQUIRES: the queue is empty, and the lines
// fit in queueRoom: their bytes, with a line end each.
export function queueMany(engine, bytes, from, ends, first, count) {
  const { exports, heap, putEnds } = engine;
  const at = exports.webLineBuffer();
  let put = at;
  let start = from;
  for (let i = 0; i < count; ++i) {
    const end = ends[first + i];
    // Most answers are one byte: set() costs more than the byte.
    if (end - start === 1) {
      heap[put++] = bytes[start];
    } else {
      heap.set(bytes.subarray(start, end), put);
      put += end - start;
    }
    heap[put++] = 10;
    putEnds[i] = put - at;
    start = end;
  }
  if (exports.webQueueLines(count) !== count) {
    throw new Error('queueMany: the lines do not fit in the queue');
  }
}

// Queues bytes as one line, running what is queued first if it is full.
// Returns false if the line is longer than one run takes.
export function queueLine(engine, bytes) {
  if (queueForEach(engine, bytes)) return true;
  engine.exports.webRun();
  return queueForEach(engine, bytes);
}

// The length bytes put at WebTexts::typed, narrowed (narrowFullWidth:
// full-width digits, signs and spaces become ASCII): a view that the next
// call writes over, or null if they are more than a line may have.
function narrowed(engine, length) {
  const { exports, heap, texts } = engine;
  const n = exports.webNarrow(length);
  return n > texts.lineMost ? null : heap.subarray(texts.typed, texts.typed + n);
}

// A line as typed, read as the engine reads a phone's input method: its
// bytes, narrowed, or null if they are more than a line may have.
export function narrowTyped(engine, text) {
  const { heap, texts } = engine;
  const room = heap.subarray(texts.typed, texts.typed + texts.typedRoom);
  const { read, written } = encoder.encodeInto(text, room);
  return read < text.length ? null : narrowed(engine, written);
}

// The same for a line's bytes (UTF-8, or any bytes at all).
export function narrowBytes(engine, bytes) {
  const { heap, texts } = engine;
  if (bytes.length > texts.typedRoom) return null;
  heap.set(bytes, texts.typed);
  return narrowed(engine, bytes.length);
}

// Where the dialogue stands, as a plain object: the run's fields, then the
// chain, the link marks (links[k - 1][j - 1] for the link from k to j:
// 'none', 'open', 'used' or 'next'), the answers the waiting prompt takes,
// the hints, and at a complete combo the summary.
export function readSnapshot(engine) {
  const s = readStruct(engine, 'WebSnapshot', engine.exports.webSnapshot());
  const waiting = kWaiting[s.waiting];
  const moves = engine.texts.moves.length;
  const links = engine.texts.moves.map((_, k) => Array.from(
      s.links.subarray(k * moves, (k + 1) * moves),
      (mark) => kLinkMarks[mark]));
  const answers = s.answers.answers.slice(0, s.answers.count).map((a) => ({
    answer: a.answer,
    move: a.move,  // the move it names, 0 if none: a tap on it answers it
    name: textAt(engine, a.name),
    gloss: textAt(engine, a.gloss, latin),
  }));
  const hints = s.hints.slice(0, s.hintCount).map((h) => ({
    combos: h.combos, next: h.next, longest: h.longest, shortest: h.shortest,
    endsCombo: h.endsCombo === 1,
  }));
  const line = s.summary.slice(0, s.summaryLength);
  return {
    waiting,  // 'starter', 'next-move', 'replay' or 'ended'
    current: s.current,  // the current move, 0 before a starter
    chain: s.chain.slice(0, s.chainLength),
    links,
    answers,  // {answer, move, name, gloss}, in the order to offer them
    // For each follow-up listed, {next, combos, longest, shortest,
    // endsCombo}; the complete combos still possible, their sum; and the
    // best follow-up, the one "Play the longest" takes (0 if none).
    hints,
    hintCombos: s.hintCombos,
    hintBest: s.hintBest,
    // On a table too dense for exact figures at each answer: the counts
    // are estimates, and a longest the longest found.
    estimated: s.estimated === 1,
    // At the replay prompt: the summary line, as bytes (Shift_JIS) and
    // decoded, and the figures for the starter (longest 0 when there is
    // none).
    summary: waiting !== 'replay' ? null : {
      bytes: line,
      line: sjis.decode(line),
      starter: { longest: s.starterLongest, combos: s.starterCombos,
                 example: s.starterExample.slice(0, s.starterLongest) },
    },
  };
}

// Readies the engine's search of the combos, which the hints of the first
// move need, ahead of that move (it takes a task's worth of time).
export function prepareSearch(engine) {
  engine.exports.webPrepareSearch();
}

// The longest way on from where the dialogue stands, the first of the
// longest: the moves to type, none where nothing can follow.
export function longestWay(engine) {
  const { count, moves } = readStruct(engine, 'WebLongest',
                                      engine.exports.webLongest());
  return moves.slice(0, count);
}

// The English of one line of output (toEnglish), a part at a time where it
// is longer than the engine takes at once: each part ends where the engine
// stopped reading, never inside a text or a character.
export function english(engine, bytes) {
  const { exports, heap, texts } = engine;
  let text = '';
  let at = 0;
  do {
    const length = Math.min(bytes.length - at, texts.englishRoom);
    heap.set(bytes.subarray(at, at + length), texts.englishLine);
    const goesOn = at + length < bytes.length;
    const n = exports.webEnglish(length, goesOn ? 1 : 0, at === 0 ? 1 : 0);
    text += latin.decode(heap.subarray(texts.english, texts.english + n));
    at += exports.webEnglishRead();
  } while (at < bytes.length);
  return text;
}

// The dialogue's bytes, Shift_JIS, as text.
export function decodeOutput(bytes) {
  return sjis.decode(bytes);
}
