// The screen: the console's output, one block per answer, each answer
// echoed after the prompt it answers, as a terminal shows it. It is a live
// region that only grows: drawScreen appends what is new since it last drew,
// and takes away only what undo took back. Past kScreenLines + kFoldLines
// lines it folds the oldest away, down to kScreenLines, and says how many
// it has folded.

import { decodeOutput, english } from './engine.js';
import { $, count, make, setText } from './dom.js';
import {
  answerText, blocksFrom, kScreenLines, screenStart,
} from './session.js';

const kFoldLines = 100;  // lines folded away at a time
// Blocks go into chunks of kChunkBlocks: a new block lays out its own chunk
// again, never the whole screen, so an answer costs the same with one line
// on the screen or kScreenLines. A chunk out of view is not laid out at
// all (style.css) until the player scrolls to it: a long link's 500 lines
// are not laid out at once.
const kChunkBlocks = 32;
// The height of a line of the screen, in its font's em (style.css).
const kLineEm = 1.35;

// What the screen shows, for state.drawn.screen: nothing yet.
export function emptyScreen() {
  return {
    session: 0,  // the session it shows (state.session)
    // {step, bytes, el, tail, echo, lines, english}, oldest first; english:
    // the block has the English of its lines
    blocks: [],
    lines: 0,  // the lines of those blocks
    english: false,  // English shown, and drawn under every line shown
  };
}

// What changes on the screen now is no news: a screen reader says nothing
// of it (lines drawn again, English shown under lines already read). The
// screen is a live region again two frames later, once the browser has
// laid the change out.
function quietly(screen) {
  screen.setAttribute('aria-live', 'off');
  requestAnimationFrame(() => requestAnimationFrame(() =>
    screen.setAttribute('aria-live', 'polite')));
}

const kEscapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;' };

// Text as HTML that shows it as it is, whatever it holds.
function escaped(text) {
  return text.replace(/[&<>]/g, (c) => kEscapes[c]);
}

// A line of the screen as HTML, each of its words separated by spaces
// kept whole, so that a menu line wraps between its entries, never inside
// a name.
function lineHtml(text) {
  const words = text.includes(' ') ? text.split(' ').map((word) =>
    `<span class="w">${escaped(word)}</span>`).join(' ') : escaped(text);
  return `<span lang="ja">${words}</span>`;
}

// Where each line of a block's bytes starts, and the first of the at most
// `most` lines it shows (the last ones).
function lineStarts(bytes, most) {
  const starts = [0];
  for (let at = bytes.indexOf(10); at >= 0; at = bytes.indexOf(10, at + 1)) {
    starts.push(at + 1);
  }
  return { starts, first: Math.max(0, starts.length - most) };
}

// Line i of a block's bytes, without its line end.
function lineAt(bytes, starts, i) {
  return bytes.subarray(starts[i], i + 1 < starts.length ?
      starts[i + 1] - 1 : bytes.length);
}

// The English to go under a line, or null for a line of ASCII alone.
function englishUnder(engine, line) {
  return line.some((b) => b > 127) ?
      make('div', { className: 'en', lang: 'en',
                    textContent: english(engine, line) }) : null;
}

// A block of the screen as HTML: the output of one step, line by line, at
// most `most` lines (the last ones), without their English. The screen's
// blocks are made from HTML, not element by element: the browser parses a
// long link's 500 lines several times as fast as a script makes them.
// Returns {html, lines}.
function blockHtml(bytes, most) {
  const { starts, first } = lineStarts(bytes, most);
  const lines = [];
  for (let i = first; i < starts.length; ++i) {
    lines.push(lineHtml(decodeOutput(lineAt(bytes, starts, i))));
  }
  return { html: lines.join('\n'), lines: lines.length };
}

// The echo of answer i as HTML, as addEcho puts it.
function echoHtml(state, i) {
  return `<span class="echo">${escaped(answerText(state, i))}</span>`;
}

// Puts the English under each Japanese line of a block, just before the
// next line (after the echo, on the last).
function addEnglish(engine, block) {
  const { starts, first } = lineStarts(block.bytes, block.lines);
  const lines = block.el.querySelectorAll(':scope > span[lang=ja]');
  lines.forEach((span, k) => {
    const under = englishUnder(engine, lineAt(block.bytes, starts, first + k));
    if (!under) return;
    if (k + 1 < lines.length) lines[k + 1].before(under);
    else block.el.append(under);
  });
  block.english = true;
}

// What the screen keeps of a block it shows: el its element, tail its last
// line, where the echo of the next answer goes.
function shownBlock(block, el, lines) {
  return { step: block.step, bytes: block.bytes, el, tail: el.lastElementChild,
           echo: null, lines, english: false };
}

// The attributes of a chunk of `lines` lines: until it is first laid out,
// it stands at the height of those lines, unwrapped and without English.
function chunkAttributes(lines) {
  const em = Math.round(lines * kLineEm * 100) / 100;
  return `style="contain-intrinsic-block-size: auto ${em}em"`;
}

function addBlock(engine, shown, block) {
  const { html, lines } = blockHtml(block.bytes, kScreenLines);
  const el = make('div');
  el.innerHTML = html;
  const drawn = shownBlock(block, el, lines);
  if (shown.english) addEnglish(engine, drawn);
  const screen = $('screen');
  let chunk = screen.lastElementChild;
  if (!chunk || chunk.childElementCount >= kChunkBlocks) {
    chunk = make('div');
    screen.append(chunk);
  }
  chunk.append(drawn.el);
  shown.blocks.push(drawn);
  shown.lines += drawn.lines;
}

function dropBlock(shown, block) {
  const chunk = block.el.parentElement;
  block.el.remove();
  if (!chunk.firstChild) chunk.remove();
  shown.lines -= block.lines;
}

// Puts the echo of answer i after the prompt it answers, as a terminal
// shows it.
function addEcho(state, shown, i) {
  const block = shown.blocks[shown.blocks.length - 1];
  block.tail.insertAdjacentHTML('afterend', echoHtml(state, i));
  block.echo = block.tail.nextElementSibling;
}

function removeLastBlock(shown) {
  dropBlock(shown, shown.blocks.pop());
  const last = shown.blocks[shown.blocks.length - 1];
  if (last && last.echo) {
    last.echo.remove();
    last.echo = null;
  }
}

// Appends a step's block, after the echo of the answer that brought it.
function appendStep(state, shown, block) {
  if (block.step > 0 && shown.blocks.length) {
    addEcho(state, shown, block.step - 1);
  }
  addBlock(state.engine, shown, block);
}

// Past kScreenLines + kFoldLines lines, keeps the newest kScreenLines or
// fewer, in whole blocks (a block of more shows only its last ones). Many
// lines go at once, so that folding costs little an answer.
function fold(shown) {
  if (shown.lines > kScreenLines + kFoldLines) {
    while (shown.blocks.length > 1 && shown.lines > kScreenLines) {
      dropBlock(shown, shown.blocks.shift());
    }
  }
}

// Number of screen lines folded away above the first shown.
function folded(state, shown) {
  return state.lines[state.count] - shown.lines;
}

// The screen drawn afresh, as HTML: the newest blocks, kChunkBlocks blocks
// to a chunk, each echoing the answer after it but the last. It reads the
// state and touches no page, so it runs in node as well: web/build.mjs
// draws a new session's first prompt into the page with it. Returns
// {html, blocks, lines}: the blocks drawn, and the lines each shows.
export function screenHtml(state) {
  const blocks = blocksFrom(state, screenStart(state));
  const lines = [];
  const parts = blocks.map((block, k) => {
    const { html, lines: n } = blockHtml(block.bytes, kScreenLines);
    lines.push(n);
    const echo = k + 1 < blocks.length ?
        echoHtml(state, blocks[k + 1].step - 1) : '';
    return `<div>${html}${echo}</div>`;
  });
  const chunks = [];
  for (let k = 0; k < parts.length; k += kChunkBlocks) {
    const n = lines.slice(k, k + kChunkBlocks).reduce((a, b) => a + b, 0);
    chunks.push(`<div ${chunkAttributes(n)}>` +
                `${parts.slice(k, k + kChunkBlocks).join('')}</div>`);
  }
  return { html: chunks.join(''), blocks, lines };
}

// Draws the screen afresh (screenHtml), all in one piece of HTML. Lines
// drawn again are no news: the screen reader hears them once.
function refill(state, shown) {
  const screen = $('screen');
  quietly(screen);
  shown.session = state.session;
  const { html, blocks, lines } = screenHtml(state);
  screen.innerHTML = html;
  shown.blocks = [];
  shown.lines = 0;
  for (const chunk of screen.children) {
    for (const el of chunk.children) {
      const k = shown.blocks.length;
      const drawn = shownBlock(blocks[k], el, lines[k]);
      if (k + 1 < blocks.length) {
        drawn.echo = drawn.tail;
        drawn.tail = drawn.echo.previousElementSibling;
      }
      if (shown.english) addEnglish(state.engine, drawn);
      shown.blocks.push(drawn);
      shown.lines += drawn.lines;
    }
  }
  fold(shown);
}

// Whether the newest block shown is no longer the session's: undone, or
// its line cut short by undo, which ran it again.
function stale(state, shown) {
  const last = shown.blocks[shown.blocks.length - 1];
  const newest = state.recent[state.recent.length - 1];
  return last.step > state.count || (newest !== undefined &&
      last.step === newest.step && last.bytes !== newest.bytes);
}

// Brings the screen to the state: a new session's drawn afresh; answers
// undone taken away; new answers appended; the note on folded lines; the
// newest line in view. The English of the lines is drawn only while it is
// shown (a long link's screen is drawn sooner without it): turned on, it is
// put under the lines drawn without it.
export function drawScreen(state) {
  const shown = state.drawn.screen;
  if (shown.english !== state.english) {
    shown.english = state.english;
    quietly($('screen'));
    $('screen').classList.toggle('english', state.english);
    if (state.english && shown.session === state.session) {
      for (const block of shown.blocks) {
        if (!block.english) addEnglish(state.engine, block);
      }
    }
  }
  let undone = false;
  if (shown.session === state.session) {
    while (shown.blocks.length && stale(state, shown)) {
      removeLastBlock(shown);
      undone = true;
    }
  }
  // Undo past the lines folded away brings them back.
  if (shown.session !== state.session || !shown.blocks.length ||
      (undone && shown.lines < kScreenLines && folded(state, shown) > 0)) {
    refill(state, shown);
  } else {
    const last = shown.blocks[shown.blocks.length - 1].step;
    for (const block of state.recent) {
      if (block.step > last) appendStep(state, shown, block);
    }
    fold(shown);
  }
  const lines = folded(state, shown);
  const note = $('folded');
  note.hidden = lines === 0;
  setText(note, `${count(lines)} earlier line${lines === 1 ? '' : 's'} ` +
          'folded away (undo and share still cover them)');
  scrollScreen();
}

// Keeps the newest line in view, once the browser lays the screen out.
// The newest chunk is always laid out (style.css): its height is known.
function scrollScreen() {
  requestAnimationFrame(() => {
    const screen = $('screen');
    screen.scrollTop = screen.scrollHeight;
  });
}
