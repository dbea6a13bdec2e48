// The table lab as the page shows it: the Lab switch, the tools, the
// table's name, the atlas of the table and the exact count's progress,
// drawn from the lab's part of the state (state.lab).

import { running } from './lab_atlas.js';
import { $, count, make, setClass, setText } from './dom.js';

// How many links table has.
function linkCount(table) {
  let n = 0;
  for (let bits = table; bits; bits &= bits - 1n) ++n;
  return n;
}

// "your table: 37 links", or the game's.
export function tableName(lab) {
  const n = linkCount(lab.table);
  const links = `${n} link${n === 1 ? '' : 's'}`;
  return lab.table === lab.game ? `the game's table: ${links}` :
      `your table: ${links}`;
}

// A count as the atlas knows it: exact, or marked as an estimate with its
// proven lower bound.
function countText(row) {
  if (row.combos) return count(row.combos);
  if (!row.atLeast) return '…';
  const estimate = row.estimate >= 1e15 ? row.estimate.toExponential(2) :
      count(Math.round(row.estimate));
  return `≈ ${estimate} (at least ${count(row.atLeast)})`;
}

function lengthText({ low, high }) {
  return low === high ? String(low) : `${low} to ${high}`;
}

function progressText(lab) {
  const { count: c, figures } = lab;
  if (c === 'cancelled') return 'Exact count cancelled.';
  if (c === 'failed') {
    return 'The exact count could not run in this browser; the counts ' +
        'shown are estimates.';
  }
  if (c) {
    return `Counting exactly: ${count(c.done)} of ${count(c.total)} ` +
        `parts (${count(figures.pointCount)} points)`;
  }
  if (figures?.countsKnown) return 'Every count is exact.';
  return '';
}

// Draws the lab's switch, tools, table name, atlas and progress.
export function drawLab(state) {
  const { lab } = state;
  $('lab').checked = lab.on;
  $('lab-tools').hidden = !lab.on;
  $('lab-atlas').hidden = !lab.on;
  setText($('table-name'), tableName(lab));
  $('game-table').hidden = lab.table === lab.game;
  $('edit-undo').disabled = lab.undo.length === 0;
  $('edit-redo').disabled = lab.redo.length === 0;
  setText($('lab-message'), lab.message);
  if (!lab.on) return;
  const counting = running(lab);
  const progress = $('count-progress');
  progress.hidden = !counting;
  if (counting) {
    progress.max = lab.count.total;
    progress.value = lab.count.done;
  }
  $('count-cancel').hidden = !counting;
  $('count-again').hidden = typeof lab.count !== 'string';
  setText($('count-status'), progressText(lab));
  setText($('atlas').caption, `Every complete combo of ${lab.table ===
      lab.game ? 'the game\'s table' : 'your table'}, by starter`);
  const rows = lab.figures?.rows ?? [];
  const key = JSON.stringify(rows) + lab.figures?.rowsDone;
  if (lab.drawn === key) return;
  lab.drawn = key;
  $('atlas').tBodies[0].replaceChildren(...rows.map((row, r) => {
    const done = r < lab.figures.rowsDone || lab.figures.countsKnown;
    const cells = done ? [lengthText(row.shortest), lengthText(row.longest),
                          countText(row), row.example.join(',')] :
        ['…', '…', '…', ''];
    const tr = make('tr', {}, make('th', { scope: 'row',
                                           textContent: String(r + 1) }),
                    ...cells.map((text) => make('td', { textContent: text })));
    setClass(tr, done && !row.combos ? 'estimated' : '');
    return tr;
  }));
}
