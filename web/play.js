// What the player does to the session, and what the page says of it: an
// answer typed or tapped, undo, back to a move of the chain, a new
// session, and "Play the longest" typing a combo one answer at a time.
// Each changes the state through session.js, draws the page (render) and
// has the address written (link.js).

import { longestWay } from './engine.js';
import { $, count } from './dom.js';
import { newSession, typeLine, undo } from './session.js';
import { scheduleFragment, writeFragment } from './link.js';
import { keepFinished } from './kept.js';
import { render } from './render.js';

const kLongestStepMs = 180;  // ms between the steps of "Play the longest"

// Keeps a combo that an answer finished, with its length.
function noteFinished(state, before) {
  const { waiting, chain } = state.snapshot;
  // Combos on a table of the lab are not the game's: not kept.
  if (state.lab.table !== state.lab.game) return;
  if (waiting === 'replay' && chain.length > 0 &&
      !(before.waiting === 'replay' && before.chain.join() === chain.join())) {
    keepFinished(state, chain);
  }
}

// Sends one answer line; returns false if it was not taken.
export function typeAnswer(state, text) {
  const before = state.snapshot;
  const result = typeLine(state, text);
  if (result === 'long') {
    state.notice = 'That line takes more than the ' +
        `${count(state.engine.texts.lineMost)} bytes a line may have ` +
        'here (a digit or a space takes one, a character such as あ ' +
        'three): split it with Enter.';
  }
  if (result === 'closed') return false;
  if (result === 'taken') {
    state.step = 0;
    noteFinished(state, before);
  }
  render(state);
  if (result !== 'taken') return false;
  scheduleFragment(state);
  if (state.ended) $('new-session').focus();
  return true;
}

// What undo says it did: the answer taken back, and where that leaves the
// combo.
function tookBack(state, answer) {
  const { chain } = state.snapshot;
  const now = chain.length ?
      `the combo is now ${chain.join(' → ')}` : 'no moves yet';
  return answer ? `Took back ${answer}: ${now}.` :
      `Took back the answers refused: ${now}.`;
}

// Undo: takes back the last answer taken, and says so.
export function dropLast(state) {
  stopLongest(state);
  const answer = undo(state);
  if (answer === null) return;
  state.step = 0;
  state.notice = tookBack(state, answer);
  scheduleFragment(state);
  render(state);
}

// Goes back to the combo as it stood after its move k: each move after it
// taken back as undo takes it back, so undo goes on further from there.
export function backToMove(state, k) {
  stopLongest(state);
  let answer = null;
  while (state.snapshot.chain.length > k) {
    const last = undo(state);
    if (last === null) break;
    answer = last;
  }
  if (answer === null) return;
  state.step = 0;
  state.notice = `Back to move ${k}: the combo is now ` +
      `${state.snapshot.chain.join(' → ')}.`;
  scheduleFragment(state);
  render(state);
}

// A new session, after the old one ended.
export function startAfresh(state) {
  stopLongest(state);
  newSession(state);
  writeFragment(state);
  render(state);
}

// Types answers one at a time, each undoable on its own: a step every
// kLongestStepMs, or all at once where the player asks for less motion.
function playAnswers(state, answers) {
  stopLongest(state);
  if (matchMedia('(prefers-reduced-motion: reduce)').matches) {
    for (const answer of answers) {
      if (!typeAnswer(state, String(answer))) break;
    }
    return;
  }
  const step = () => {
    state.playing = 0;
    if (answers.length && typeAnswer(state, String(answers.shift())) &&
        answers.length) {
      state.playing = setTimeout(step, kLongestStepMs);
    }
  };
  step();
}

// Plays the engine's longest way on from here.
export function playLongest(state) {
  playAnswers(state, longestWay(state.engine));
}

// At a complete combo: another combo, the longest from the same starter.
// The replay prompt's first answer is the one that starts another combo.
export function playStarterLongest(state) {
  const { answers, summary } = state.snapshot;
  if (summary) {
    playAnswers(state, [answers[0].answer, ...summary.starter.example]);
  }
}

// Stops "Play the longest" where it is.
export function stopLongest(state) {
  clearTimeout(state.playing);
  state.playing = 0;
}
