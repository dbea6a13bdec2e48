// The link to a session: the answers (and a table of the lab's) in the
// address's fragment, in one of two forms (link_forms.js), the plain one
// while it is short (kPlainMost); written where the player may need it;
// kept for a reload; shared; and opened, its answers run through the
// engine in slices with the page answering input between them.
//
// history.replaceState takes time in proportion to the address (0.3 to
// 3 ms a kilobyte on a busy 2-core machine), so the address is written only
// where it is needed: once answers pause, at most every kWriteEveryMs, while
// it is short (kInViewMost); and whatever its length when the page loses
// the focus (to the address bar, say), is hidden, or shares it. A reload
// finds what the address has not got yet in the session's storage
// (kept.js).

import { setTable } from './lab_engine.js';
import { count, nextTask } from './dom.js';
import { keepForReload, takeKeptForReload } from './kept.js';
import {
  compactFragment, linkAnswers, plainFragment, tableCode,
} from './link_forms.js';
import {
  kScreenLines, newSession, runAnswer, runAnswers, takeSnapshot,
} from './session.js';

const kLinkAnswers = 100000;  // a link opens with at most this many answers
// A link's answers run in stretches of at most kSliceMs, with the page
// answering input between them. Their progress is drawn between stretches
// once the opening has taken kQuietMs, or from the first for a link of
// kShownFrom answers or more: a link that opens sooner shows no progress,
// and lays out nothing before its combo.
const kSliceMs = 40;
const kQuietMs = 250;
const kShownFrom = kLinkAnswers / 2;
const kBatch = 2048;  // answers run in one step into the engine, at most
const kPauseMs = 300;  // the address is written once answers pause so long
const kWriteEveryMs = 2000;  // and no more often than this while answering
const kPlainMost = 100;  // characters of the plain form, at most
const kInViewMost = 8192;  // characters written while answering, at most
// A reload this soon after the address was written may reload the address
// before: the browser may not have taken the write in yet.
const kJustWrittenMs = 1000;

// --- writing the address --------------------------------------------------

// The session's fragment, without its '#': in the form asked for, else the
// plain one while it has at most kPlainMost characters, else the shorter,
// which is the compact one but for answers of long words; none for no
// answers.
export function fragment(state, form = '') {
  const { table, game } = state.lab;
  if (table !== game) {
    return `:t${tableCode(table)}${state.count ? compactFragment(state) : ''}`;
  }
  if (state.count === 0) return '';
  if (form === 'compact') return compactFragment(state);
  // The plain form has at least a character a byte, and the commas.
  const plainLeast = state.typedLength + state.count - 1;
  let compact = null;
  if (form === '' && plainLeast > kPlainMost) {
    compact = compactFragment(state);
    if (compact.length <= plainLeast) return compact;
  }
  const plain = plainFragment(state);
  if (form === 'plain' || plain.length <= kPlainMost) return plain;
  compact ??= compactFragment(state);
  return compact.length < plain.length ? compact : plain;
}

// Writes the session into the address now, if the address does not hold it
// yet: the fragment in its form (see fragment), none for an empty session.
// Not while a link opens: the address holds that link.
export function writeFragment(state, form = '') {
  clearTimeout(state.fragmentTimer);
  state.fragmentTimer = 0;
  if (state.opening || !state.unwritten) return;
  writeAddress(state, fragment(state, form));
}

function writeAddress(state, text) {
  state.unwritten = false;
  state.written = text;
  const hash = text ? `#${text}` : '';
  if (hash === location.hash) return;
  state.writtenOver = location.href;
  history.replaceState(null, '', hash || location.pathname + location.search);
  state.writtenAt = performance.now();
}

// After a change to the session: the address is written once answers
// pause, no sooner than kWriteEveryMs after it was last written, and only
// while it is short; a longer one waits until the page loses the focus or
// is hidden (writeFragment then).
export function scheduleFragment(state) {
  state.unwritten = true;
  clearTimeout(state.fragmentTimer);
  state.fragmentTimer = 0;
  // Each answer takes at least 4 bits of the compact form.
  if (2 + 2 * state.count / 3 > kInViewMost) return;
  const wait = Math.max(kPauseMs,
                        state.writtenAt + kWriteEveryMs - performance.now());
  state.fragmentTimer = setTimeout(() => {
    state.fragmentTimer = 0;
    if (state.opening || !state.unwritten) return;
    const text = fragment(state);
    if (text.length <= kInViewMost) writeAddress(state, text);
  }, wait);
}

// As the page goes away: the answers the address has not got yet, against
// the URL that a reload opens, the one before the page began to go (writing
// it now would not change what a reload opens). Those it has just got too,
// against the address before as well: a reload in that moment may reload
// that one.
export function saveForReload(state) {
  if (state.opening || state.saved) return;
  state.saved = true;
  const justWritten = performance.now() - state.writtenAt < kJustWrittenMs;
  keepForReload(state.unwritten || justWritten ? {
    urls: justWritten ? [location.href, state.writtenOver] : [location.href],
    fragment: state.unwritten ? fragment(state) : state.written,
  } : null);
}

// The fragment to open: what was saved before a reload of this very URL
// (or of the one before it was just written), else the URL's own. Storage
// is read only after a reload or a step back: its first use costs time in
// proportion to the URL.
export function fragmentToOpen() {
  const how = performance.getEntriesByType('navigation')[0];
  const saved = how && (how.type === 'reload' || how.type === 'back_forward') ?
      takeKeptForReload() : null;
  if (saved?.urls?.includes(location.href)) return saved.fragment;
  return location.hash.slice(1);
}

// Copies the link to the session (and opens the share sheet where the
// browser has one); says how, through draw.
export async function share(state, draw) {
  writeFragment(state);
  const url = location.href;
  let copied = false;
  try {
    await navigator.clipboard.writeText(url);
    copied = true;
  } catch {
    // No clipboard here: the address bar has the link.
  }
  state.notice = copied ? 'The link to this session is copied.' :
      'The link to this session is in the address bar.';
  draw();
  if (navigator.share) {
    try {
      await navigator.share({ title: document.title, url });
    } catch {
      // The player closed the share sheet.
    }
  }
}

// --- opening a link ---------------------------------------------------------

// "the first 3 were kept", or that none were, and what the link holds now.
function keptWords(n) {
  return n === 0 ? 'None were kept, and the link now holds none.' :
      `The first ${count(n)} were kept, and the link now holds those.`;
}

// What the player is told where a link opened with fewer answers than it
// holds, or not at all; '' where it opened whole.
function openingWords(state, source, total) {
  const kept = state.count;
  if (source.failure === 'unknown') {
    return `This link has a part (“${source.part}”) that this page cannot ` +
        'read: a new session starts instead.';
  }
  if (state.ended) {
    const all = total > kLinkAnswers ? source.count(Infinity) : total;
    if (all === kept) return '';
    const left = all - kept;
    return `The session of this link ends at answer ${count(kept)}, where ` +
        `0 stops it: the ${count(left)} answer${left === 1 ? '' : 's'} ` +
        `after it were left out, and the link now holds the first ` +
        `${count(kept)}.`;
  }
  if (source.failure === 'long') {
    return `Answer ${count(kept + 1)} of this link is longer than the ` +
        `${count(state.engine.texts.lineMost)} characters an answer may ` +
        `have. ${keptWords(kept)}`;
  }
  if (source.failure === 'damaged') {
    return `This link is damaged ${kept ? `after answer ${count(kept)}` :
        'from its start'}. ${keptWords(kept)}`;
  }
  if (kept === kLinkAnswers && total > kLinkAnswers) {
    return `This link holds ${count(source.count(Infinity))} answers; a ` +
        `link opens with at most ${count(kLinkAnswers)}. ${keptWords(kept)}`;
  }
  return '';
}

// Opens the session of a link: its answers run through the engine in
// slices of at most kSliceMs, thousands to a step into the engine but for
// those whose output the screen may show, with its progress drawn between
// them (draw) once the opening has taken kQuietMs, and the whole drawn
// once at the end. Just before that last draw, in a task of its own, the
// engine's snapshot is taken and prepare() called, for whatever else the
// drawing needs. The address keeps the link as it was given; where the
// page could not run all of it (past kLinkAnswers answers, at an answer
// too long for a line, where it is damaged, after the end of the session)
// it says so, and the address then holds what ran, in the link's own
// form. A link opened meanwhile stops this one.
export async function openLink(state, link, draw, prepare = () => {}) {
  const id = ++state.openings;
  const source = linkAnswers(state.engine, link);
  state.lab.table = source.table ?? state.lab.game;
  setTable(state.engine, state.lab.table);
  newSession(state);
  state.written = link;
  // From storage, after a reload, a link the address has not got yet.
  state.unwritten = link !== location.hash.slice(1);
  const { next } = source;
  const total = source.count(kLinkAnswers + 1);
  const most = Math.min(total, kLinkAnswers);
  state.opening = { done: 0, total, shown: false };
  // Only the answers whose output the screen may show are kept.
  const firstKept = most - kScreenLines - 1;
  const going = () => state.count < most && !state.ended &&
      source.failure === null;
  // A link's answers in tasks of their own, after the page's start.
  if (total > 0) await nextTask();
  if (id !== state.openings) return;
  const quietUntil = total >= kShownFrom ? 0 : performance.now() + kQuietMs;
  let stuck = false;
  while (going() && !stuck) {
    const end = performance.now() + kSliceMs;
    do {
      if (state.count < firstKept) {
        stuck = runAnswers(state, next,
                           Math.min(kBatch, firstKept - state.count)) === 0;
      } else {
        const bytes = next();
        stuck = bytes === null || runAnswer(state, bytes) === null;
      }
    } while (going() && !stuck && performance.now() < end);
    if (going() && !stuck) {
      if (performance.now() >= quietUntil) {
        state.opening = { done: state.count, total, shown: true };
        draw();
      }
      await nextTask();
      if (id !== state.openings) return;
    }
  }
  // Past the answers counted, a damaged end shows.
  if (state.count === total && !state.ended) next();
  // The snapshot in a task of its own, the screen drawn in another, the
  // address later in a third: each of them, after a long link, takes tens
  // of milliseconds.
  if (total > 0) await nextTask();
  if (id !== state.openings) return;
  takeSnapshot(state);
  prepare();
  if (total > 0) await nextTask();
  if (id !== state.openings) return;
  state.opening = null;
  state.notice = openingWords(state, source, total);
  draw();
  if (state.notice && source.failure !== 'unknown') {
    await nextTask();
    if (id !== state.openings) return;
    state.unwritten = true;
    writeFragment(state, source.form);
  } else if (state.unwritten) {
    scheduleFragment(state);
  }
}
