// The table lab as the player uses it: the Lab switch, the chart's cells
// made toggles of their links, the presets, Undo edit and Redo edit, a
// table file down and up, and tables kept under a name. Each edit sets the
// table every combo then starts with, starts a new session on it, and has
// its atlas worked out (lab_atlas.js); lab_view.js draws it all. The lab's
// part of the state is state.lab (main.js).

import { readTableFile, setTable, tableFile } from './lab_engine.js';
import { $, make, wire } from './dom.js';
import { newSession } from './session.js';
import { scheduleFragment } from './link.js';
import { tableCode, tableOfCode } from './link_forms.js';
import { keepTable, keptTables } from './kept.js';
import { cancelCount, figureTable, startCount } from './lab_atlas.js';
import { tableName } from './lab_view.js';
import { stopLongest } from './play.js';
import { clickAnswers } from './taps.js';
import { render } from './render.js';

// The most bytes of a table file read: one past the most a file may hold,
// so that the engine refuses a longer one as combo-atlas does.
const kTableFileMost = 65537;

// The tables of the preset buttons, by their data-preset.
const kPresets = {
  game: (lab) => lab.game,
  empty: () => 0n,
  all: () => (1n << 64n) - 1n,
};

// Sets the table every combo starts with; the session starts afresh on it.
function applyTable(state, table) {
  state.lab.table = table;
  setTable(state.engine, table);
}

// Starts a new session on table, and works its atlas out.
function useTable(state, table, message = '') {
  const { lab } = state;
  stopLongest(state);
  applyTable(state, table);
  newSession(state);
  lab.message = message;
  scheduleFragment(state);
  figureTable(state, () => render(state));
  render(state);
}

// An edit of the table: undone by Undo edit.
function editTable(state, table, message) {
  const { lab } = state;
  if (table === lab.table) return;
  lab.undo.push(lab.table);
  lab.redo = [];
  useTable(state, table, message);
}

// Undo edit (from lab.undo to lab.redo) or Redo edit (the other way
// round), said in word.
function undoEdit(state, from, to, word) {
  const { lab } = state;
  if (from.length === 0) return;
  to.push(lab.table);
  const table = from.pop();
  useTable(state, table, `${word}: ${table === lab.game ? "the game's table" :
    'your table'}.`);
}

// The Lab switch: the chart's cells become toggles, and the atlas is
// worked out if it is not yet.
function onLab(state, event) {
  const { lab } = state;
  lab.on = event.target.checked;
  if (lab.on && !lab.figures) figureTable(state, () => render(state));
  render(state);
}

// A tap on a cell of the chart in the lab adds or removes its link.
function onChartCell(state, event) {
  const b = event.target.closest('button[data-link]');
  if (!b || !state.lab.on || !clickAnswers(state, event, b, true)) return;
  const [from, to] = b.dataset.link.split(',').map(Number);
  const bit = 1n << BigInt((from - 1) * 8 + to - 1);
  const adds = (state.lab.table & bit) === 0n;
  editTable(state, state.lab.table ^ bit,
            `${adds ? 'Added' : 'Removed'} the link ${from} → ${to}.`);
}

function onPreset(state, event) {
  const preset = event.target.closest('button[data-preset]')?.dataset.preset;
  if (preset) editTable(state, kPresets[preset](state.lab), '');
}

// Offers the table as a file to download, in combo-atlas's format.
function onDownload(state) {
  const text = `# ${tableName(state.lab)}\n${tableFile(state.engine,
                                                       state.lab.table)}`;
  const a = make('a', {
    href: URL.createObjectURL(new Blob([text], { type: 'text/plain' })),
    download: 'combo.table',
  });
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// Reads a table file chosen for upload, as combo-atlas --table reads it.
async function onUpload(state, event) {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file) return;
  const bytes = new Uint8Array(
      await file.slice(0, kTableFileMost).arrayBuffer());
  const read = readTableFile(state.engine, file.name, bytes);
  if (read.error) {
    state.lab.message = read.error.trim();
    render(state);
  } else {
    editTable(state, read.table, `Opened ${file.name}.`);
  }
}

// The list of the tables kept in this browser, by name.
export function drawKeptTables() {
  const select = $('kept-tables');
  select.replaceChildren(new Option('Tables you kept', ''),
                         ...keptTables().map((t) => new Option(t.name,
                                                               t.table)));
}

function onKeep(state) {
  const name = $('keep-name').value.trim() || 'My table';
  state.lab.message = keepTable(name, tableCode(state.lab.table)) ?
    `Kept as “${name}” in this browser.` : 'This browser keeps nothing.';
  drawKeptTables();
  render(state);
}

function onKeptTable(state, event) {
  const table = tableOfCode(event.target.value);
  const name = event.target.selectedOptions[0].text;
  event.target.value = '';
  if (table !== null) editTable(state, table, `Opened “${name}”.`);
}

function onCancelCount(state) {
  cancelCount(state.lab, 'cancelled');
  render(state);
}

// After a link opened: a table of its own shows the lab, and its atlas.
export function afterLink(state) {
  const { lab } = state;
  if (lab.table !== lab.game) lab.on = true;
  lab.undo = [];
  lab.redo = [];
  if (lab.on) figureTable(state, () => render(state));
  render(state);
}

// The lab's elements, the event each takes, and its handler.
const kLabHandlers = [
  ['lab', 'change', onLab],
  ['chart', 'click', onChartCell],
  ['lab-tools', 'click', onPreset],
  ['game-table', 'click', (state) => editTable(state, state.lab.game, '')],
  ['edit-undo', 'click',
   (state) => undoEdit(state, state.lab.undo, state.lab.redo, 'Undone')],
  ['edit-redo', 'click',
   (state) => undoEdit(state, state.lab.redo, state.lab.undo, 'Redone')],
  ['download-table', 'click', onDownload],
  ['upload-table', 'change', onUpload],
  ['keep-table', 'click', onKeep],
  ['kept-tables', 'change', onKeptTable],
  ['count-cancel', 'click', onCancelCount],
  ['count-again', 'click', (state) => startCount(state, () => render(state))],
];

// Hangs the lab's handlers on their elements, for the state given.
export function wireLab(state) {
  wire(state, kLabHandlers);
}
