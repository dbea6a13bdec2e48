// The page's events, but for the lab's (lab.js): the field (Enter, Escape,
// Ctrl-Z, a paste, a key typed with the focus elsewhere), taps on the
// answers, on the picture and on the chain, the explorer's order, the
// route's steps, "Play the longest", Share, Save picture, the switches and
// the history's Clear. wireInput hangs each on its element, once; each
// handler takes the state and the event.

import { $, wire } from './dom.js';
import {
  backToMove, dropLast, playLongest, playStarterLongest, startAfresh,
  stopLongest, typeAnswer,
} from './play.js';
import { share } from './link.js';
import { answerOfNode } from './graph.js';
import { savePng } from './png.js';
import { keepChoices, keepFinished, noHistory } from './kept.js';
import { clickAnswers, onPointerDown } from './taps.js';
import { render } from './render.js';

function onSubmit(state, event) {
  event.preventDefault();
  stopLongest(state);
  const field = $('answer');
  if (field.value !== '' && typeAnswer(state, field.value)) field.value = '';
}

// Escape clears the field if it holds anything, else drops the last
// answer; so does Ctrl-Z in the empty field. A key typed with the focus
// elsewhere goes to the field.
function onKeyDown(state, event) {
  const field = $('answer');
  const ctrlZ = (event.ctrlKey || event.metaKey) && event.key === 'z';
  if (event.key === 'Escape' && field.value !== '') {
    event.preventDefault();
    field.value = '';
  } else if (event.key === 'Escape' ||
             (ctrlZ && event.target === field && field.value === '')) {
    event.preventDefault();
    dropLast(state);
  } else if (event.key.length === 1 && event.key !== ' ' && !event.ctrlKey &&
             !event.metaKey && !event.altKey && !field.disabled &&
             !/^(INPUT|TEXTAREA|SELECT)$/.test(event.target.tagName)) {
    field.focus();
  }
}

// A paste keeps every number: its line breaks become spaces, which the
// field would otherwise drop.
function onPaste(state, event) {
  const text = event.clipboardData.getData('text');
  if (!/[\r\n]/.test(text)) return;
  event.preventDefault();
  const field = $('answer');
  field.setRangeText(text.replace(/\r?\n|\r/g, ' '), field.selectionStart,
                     field.selectionEnd, 'end');
}

// A tap answers without bringing up a phone's keyboard; after a key
// press, the focus goes on to the first answer offered next.
function onChoice(state, event) {
  const b = event.target.closest('button');
  if (!b || !clickAnswers(state, event, b)) return;
  stopLongest(state);
  if (b.id === 'new-session') {
    startAfresh(state);
  } else {
    typeAnswer(state, b.dataset.answer);
  }
  if (event.detail === 0 && !state.ended) {
    const first = $('choices').querySelector('button');
    if (first) first.focus();
  }
}

// A tap on a node of the picture answers that move, if the prompt takes it.
function onNode(state, event) {
  const node = event.target.closest('.node');
  if (!node || !clickAnswers(state, event, node)) return;
  const answer = answerOfNode(state, node);
  if (answer === null) return;
  stopLongest(state);
  typeAnswer(state, answer);
}

// A move of the chain: back to the combo as it stood after it.
function onChain(state, event) {
  const b = event.target.closest('button');
  if (b) backToMove(state, Number(b.dataset.move));
}

// A header of the explorer: the follow-ups ordered by its column, the
// other way round where they already are.
function onExplorer(state, event) {
  const by = event.target.closest('button')?.dataset.by;
  if (!by) return;
  const { order } = state;
  state.order = by === order.by ? { by, descending: !order.descending } :
      { by, descending: by !== 'move' && by !== 'shortest' };
  render(state);
}

// The order list, as the explorer's headers order the follow-ups.
function onOrder(state, event) {
  const [by, way] = event.target.value.split(' ');
  state.order = { by, descending: way === 'down' };
  render(state);
}

// Steps through the route on the picture, a link at a time.
function onStep(state, event) {
  const b = event.target.closest('button');
  if (!b) return;
  const steps = state.snapshot.chain.length - 1;
  state.step = Math.min(Math.max(state.step + Number(b.dataset.by), 1), steps);
  render(state);
}

// At a complete combo, the longest combo from its starter, played.
function onSummaryRoute(state, event) {
  const b = event.target.closest('button');
  if (b && clickAnswers(state, event, b)) playStarterLongest(state);
}

// The English and Hints switches, kept for the next visit.
function onSwitch(state, event) {
  state[event.target.id] = event.target.checked;
  keepChoices(state);
  render(state);
}

function onClearHistory(state) {
  state.history = noHistory();
  keepFinished(state, null);
  render(state);
}

// Each element of the page (by id, or the document itself), the event it
// takes, and its handler.
const kHandlers = [
  ['answer-form', 'submit', onSubmit],
  [null, 'keydown', onKeyDown],
  [null, 'pointerdown', onPointerDown],
  ['answer', 'paste', onPaste],
  ['undo', 'click', dropLast],
  ['choices', 'click', onChoice],
  ['graph', 'click', onNode],
  ['chain', 'click', onChain],
  ['steps', 'click', onStep],
  ['explorer', 'click', onExplorer],
  ['order', 'change', onOrder],
  ['longest', 'click', playLongest],
  ['summary-route', 'click', onSummaryRoute],
  ['share', 'click', (state) => share(state, () => render(state))],
  ['save-picture', 'click', savePng],
  ['english', 'change', onSwitch],
  ['hints', 'change', onSwitch],
  ['clear-history', 'click', onClearHistory],
];

// Hangs the handlers on their elements, for the state given.
export function wireInput(state) {
  wire(state, kHandlers);
}
