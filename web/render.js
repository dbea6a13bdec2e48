// One render: the page drawn from the state (main.js declares it) and the
// engine's snapshot, at any time, each part changed only where what it
// shows has changed (state.drawn); with the status line, and the focus
// kept where a screen reader or a keyboard has it.

import { $, count, setText } from './dom.js';
import { drawScreen } from './screen.js';
import {
  drawChain, drawChart, drawChoices, drawExplorer, drawHistory, drawSummary,
  scrollChain,
} from './panels.js';
import { drawGraph, drawSteps } from './graph.js';
import { drawLab } from './lab_view.js';

// What the status line says: a link's progress while it opens, else the
// word on what the player did last, else that the session is over.
function statusText(state) {
  if (state.opening) {
    const { done, total, shown } = state.opening;
    return shown ? `Opening the link: ${count(done)} of ${count(total)} ` +
        'answers' : '';
  }
  if (state.notice) return state.notice;
  if (state.ended) {
    return 'The session is over: you chose 0, to stop. Undo takes it back.';
  }
  return '';
}

// Where the focus goes when what had it went away or was disabled: on to
// what comes next, never to the page itself (a screen reader would lose
// its place). Not to the field, which would bring up a phone's keyboard.
function keepFocus(had) {
  if (had === document.body || (had.isConnected && !had.disabled)) return;
  const next = $('new-session') ?? $('choices').querySelector('button') ??
      [$('undo'), $('answer')].find((el) => !el.disabled);
  next?.focus();
}

// Draws the page from the state and the engine's snapshot. While a link
// opens only the controls, its progress and a first picture are drawn; the
// rest waits for the link's last answer. While the page is loading (its
// first link opening, state.loading), the route and the chart are left out
// of the page (style.css): they are drawn with the frame that shows them,
// after the screen's.
export function render(state) {
  const had = document.activeElement;
  const busy = state.opening !== null;
  const { waiting, chain } = state.snapshot;
  $('answer').disabled = state.ended || busy;
  $('send').disabled = state.ended || busy;
  $('undo').disabled = state.count === 0 || busy;
  $('longest').disabled =
      busy || !(waiting === 'starter' || waiting === 'next-move');
  $('share').disabled = busy;
  $('save-picture').disabled = busy || chain.length === 0;
  $('english').checked = state.english;
  $('hints').checked = state.hints;
  const progress = $('progress');
  progress.hidden = !(busy && state.opening.shown);
  if (busy) {
    progress.max = state.opening.total;
    progress.value = state.opening.done;
  }
  setText($('message'), statusText(state));
  if (busy) {
    if (!state.drawn.graph && !state.loading) drawGraph(state);
  } else {
    drawScreen(state);
    drawChoices(state);
    drawExplorer(state);
    if (!state.loading) {
      drawChain(state);
      drawSummary(state);
      drawGraph(state);
      drawSteps(state);
      drawHistory(state);
      drawChart(state);
      drawLab(state);
      scrollChain(state);
    }
  }
  keepFocus(had);
}
