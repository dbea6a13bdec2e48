// The web edition's page: a view of the engine. Everything the dialogue
// says, which move may follow which, which answers a prompt takes, the
// figures and the English come from the engine (web/engine/combo_web.cpp
// over src/); the page passes the typed lines in, takes bytes and one
// snapshot of plain state out per change, and draws them.
//
// Here: the one state of the page, and the page's start. The modules beside
// this one do the rest: structs.js (the engine's structs, read by the
// engine's offsets), engine.js (the engine, its memory and the dialogue),
// lab_engine.js (the lab's side of the engine), session.js (answers,
// undo), link_forms.js (the link's two forms), link.js (the address,
// reload, share, opening a link), kept.js (all the browser keeps),
// render.js (the one render), screen.js (the console's screen), panels.js
// (buttons, explorer, chain, summary, history, chart), graph.js (the route
// picture), png.js (the route saved as a picture), play.js (what the
// player does: answer, undo, play the longest), taps.js (which taps
// answer), input.js (the events but the lab's), lab.js (the table lab: its
// edits and events), lab_atlas.js (the lab's atlas worked out),
// lab_view.js (the lab drawn) and dom.js (small helpers for the DOM).
// web/build.mjs bundles them into the one page, with the engine, compiled to
// WebAssembly, in base64 in the page's element #engine.

import { loadEngine, prepareSearch } from './engine.js';
import { nextTask } from './dom.js';
import {
  fragmentToOpen, openLink, saveForReload, writeFragment,
} from './link.js';
import { emptyScreen } from './screen.js';
import { buildChart } from './panels.js';
import { keptChoices, keptHistory, noHistory } from './kept.js';
import { render } from './render.js';
import { wireInput } from './input.js';
import { afterLink, drawKeptTables, wireLab } from './lab.js';

const kKeptLaterAt = 8192;  // an address this long opens before the storage

// The one state of the page. Nothing else holds state: render draws the
// page from this and the engine's snapshot, at any time.
const state = {
  // The engine (engine.js): its exports, its memory, where the fields of
  // its structs lie (structs.js) and its texts (the names of the moves and
  // groups), read once; and its bytes, for the table lab's workers.
  engine: null,
  engineBytes: null,
  // Where the dialogue stands, as the engine last said (readSnapshot): what
  // it waits for, the chain, the link marks, the answers the prompt takes,
  // the figures of each follow-up, the summary. Taken once per change.
  snapshot: null,

  // The session: every answer typed, as the engine read it.
  session: 0,  // numbers the sessions: a new one draws the screen afresh
  typed: new Uint8Array(4096),  // every answer's bytes, one after another
  typedLength: 0,  // bytes of typed in use
  ends: new Uint32Array(1024),  // ends[i]: where answer i ends in typed
  count: 0,  // answers typed
  lines: new Float64Array(1025),  // lines[s]: screen lines after s answers
  // taken[2i] and taken[2i + 1]: where in answer i the last answer the
  // engine took in it (one that changed where the dialogue stands) began
  // and ended, or -1 if it took none: undo goes back to there.
  taken: new Int32Array(2048),
  // Where the current combo began, for each step from which it holds: the
  // answer that began it (step - 1), the byte within it, and the starter
  // used before it.
  combos: [],
  recent: [],  // the output of the newest steps, for the screen: {step, bytes}
  ended: false,  // the user answered 0 to the replay prompt

  // The link.
  written: '',  // the URL fragment last written, without its '#'
  unwritten: false,  // the session has changed since the address held it
  writtenAt: -Infinity,  // when the address was last written
  writtenOver: '',  // the address before that write
  fragmentTimer: 0,  // the timer that writes it once answers pause
  saved: false,  // the answers are saved for a reload
  openings: 0,  // counts the links opened: a newer one stops an older one
  // A link being opened: the answers run so far, of how many, and whether
  // that is shown yet (see openLink); else null.
  opening: null,

  // The player's choices, kept in the browser (kept.js), and what they did
  // last.
  english: false,  // English shown under each Japanese line
  hints: true,  // the atlas's figures shown on each follow-up
  // The order of the explorer's rows and of the follow-ups' buttons: by
  // 'move' (as the dialogue lists them), 'longest', 'shortest' or
  // 'combos', and whether from the most.
  order: { by: 'move', descending: false },
  // Finished combos kept in the browser (kept.js): the newest, {chain,
  // length}, newest last; and the longest from each starter, by starter.
  history: noHistory(),
  playing: 0,  // the timer of "Play the longest", 0 if none
  // The button or node that a pointer came down on, until its click: a tap
  // answers only what was under the finger when it came down.
  press: null,
  // The last tap that answered: when and where.
  tapped: { at: -Infinity, x: 0, y: 0 },
  // The step of the chain picked out on the picture (1 for the link from
  // the starter), 0 for none.
  step: 0,
  // The table lab (lab.js): the table every combo starts with, its edits
  // and its atlas (lab_atlas.js).
  lab: {
    on: false,  // the Lab switch: the chart's cells are toggles
    game: 0n,  // the game's table (tableHalves)
    table: 0n,  // the table every combo starts with
    undo: [],  // the tables before each edit, the newest last
    redo: [],  // the tables undone, the newest undone last
    figures: null,  // the atlas of table, as far as known (readLab)
    work: 0,  // numbers the atlases worked out: a newer one stops an older
    // The exact count: {done, total} units while it runs, 'cancelled',
    // 'failed' (a worker failed), or null (none running: done, or not
    // begun). Work for a run that is no longer this one is dropped.
    count: null,
    workers: [],  // the Web Workers of the exact count running
    workerUrl: null,  // their program, as a URL of its own, made once
    address: 0,  // where the engine keeps the atlas's figures (WebLab)
    message: '',  // a word on the last thing done in the lab
    drawn: null,  // what drawLab drew last
  },
  // A word on the last thing the player did (a line refused, an answer
  // taken back, a link copied, a link cut short), until the next answer,
  // undo or session.
  notice: '',

  // The page is loading (its class loading, which it is built with): the
  // route and the chart wait for the frame after the one that shows the
  // screen (style.css), and are drawn then.
  loading: true,
  // What is on the page now, so that render appends and changes only what
  // is new: the screen's blocks (screen.js), the picture's elements
  // (graph.js), and what the panels show.
  drawn: {
    screen: emptyScreen(),  // the screen's blocks and lines (screen.js)
    // The picture: its arrows, nodes and badges, built for a table
    // (graph.js), or null before it is first drawn.
    graph: null,
    // What the others show, each as the key it was drawn from, null before
    // it is: the route's steps, the answers' buttons, the explorer, the
    // chain, the summary and the history.
    steps: null,
    choices: null,
    explorer: null,
    chain: null,
    chainScroll: false,  // the chain was drawn anew: scroll to its end
    summary: null,
    history: null,
  },
};

// The English and Hints switches, the history and the tables kept, as the
// browser kept them.
function readKept() {
  Object.assign(state, keptChoices());
  state.history = keptHistory();
  drawKeptTables();
}

// Another link typed into the address: it opens in place of the session.
function onHashChange() {
  const wanted = location.hash.replace(/^#/, '');
  if (wanted !== state.written) {
    openLink(state, wanted, () => render(state)).then(() => afterLink(state));
  }
}

// The page loaded: the route and the chart are drawn from now on (page is
// the page's classes).
function loaded(page) {
  state.loading = false;
  page.remove('loading');
}

async function start() {
  // The loader inflated the engine, and left its bytes on this script's
  // element.
  state.engineBytes = document.currentScript.engine;
  state.engine = loadEngine(state.engineBytes);
  state.lab.game = state.engine.texts.gameTable;
  state.lab.table = state.lab.game;
  // The first read of the browser's storage waits for the browser itself,
  // which a long address keeps busy for as long as a second: with such a
  // link, what is kept is read once the link has opened.
  const keptLater = location.hash.length > kKeptLaterAt;
  if (!keptLater) readKept();
  buildChart(state.engine.texts);
  wireInput(state);
  wireLab(state);
  window.addEventListener('hashchange', onHashChange);
  window.addEventListener('blur', () => writeFragment(state));
  window.addEventListener('beforeunload', () => saveForReload(state));
  window.addEventListener('pagehide', () => saveForReload(state));
  window.addEventListener('pageshow', () => {
    state.saved = false;
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') writeFragment(state);
  });
  // The page opened on the first prompt of a new session, drawn into it
  // when it was built; the rest of it comes now, or, for a link, once the
  // link has opened.
  const page = document.documentElement.classList;
  const opening = page.contains('opening');
  if (!opening) loaded(page);
  // With a long link, what is kept is read once its answers have run, in
  // the task before its combo is drawn: drawn once, with it.
  let unread = keptLater;
  await openLink(state, fragmentToOpen(), () => render(state), () => {
    if (unread) readKept();
    unread = false;
  });
  if (state.lab.table !== state.lab.game) afterLink(state);
  // A link opened meanwhile stopped this one before its combo was drawn.
  if (unread) {
    readKept();
    render(state);
  }
  // The screen now shows what the link opened, if any: no longer hidden.
  // The route and the chart are drawn after the frame that shows it, and
  // laid out in a frame of their own: all at once, a long link's screen
  // with them, is a frame of over 100 ms on a slow machine.
  page.remove('opening');
  if (opening) {
    requestAnimationFrame(() => nextTask().then(() => {
      loaded(page);
      render(state);
    }));
  }
  // For bench/web.mjs: the page is running.
  performance.mark('combo-ready');
  // The search behind the hints readied while the player reads the prompt.
  (window.requestIdleCallback ?? setTimeout)(() =>
    prepareSearch(state.engine));
}

start();
