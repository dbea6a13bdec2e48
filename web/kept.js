// Everything the browser keeps for the page, and every key it keeps it
// under: no other module touches the browser's storage. Where there is no
// storage, or it is full, nothing is kept and the page works as before.
//
// localStorage, for the next visit:
//   - kChoicesKey: the English and Hints switches, {english, hints};
//   - kHistoryKey: the combos the player finished on the game's table, the
//     newest kHistoryMost, and the longest from each starter, {combos:
//     ['8,7,6,7', ...], best: {8: '8,7,6,7', ...}};
//   - kTablesKey: the tables kept in the lab under a name, the newest
//     kTablesMost, [{name, table}], each table in the 11 characters of a
//     link's section 't' (link_forms.js).
// sessionStorage, for a reload of this tab:
//   - kReloadKey: the fragment of a session that the address may not hold
//     yet as the page goes away, and the addresses whose reload opens it,
//     {urls, fragment} (link.js).

const kChoicesKey = 'combo-choices';
const kHistoryKey = 'combo-history';
const kTablesKey = 'combo-tables';
const kReloadKey = 'combo-session';
const kHistoryMost = 50;  // the newest combos finished, kept
const kTablesMost = 20;  // tables kept, the newest
// A chain as kept: its moves, joined by commas.
const kChain = /^[1-8](,[1-8])*$/;

// What storage holds under key, or null: no storage, nothing there, or
// what it holds is not ours.
function read(storage, key) {
  try {
    return JSON.parse(storage().getItem(key));
  } catch {
    return null;
  }
}

// Keeps value under key; returns false where nothing could be kept.
function write(storage, key, value) {
  try {
    storage().setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;  // no storage, or it is full
  }
}

// The two storages, named when used: where the browser has none, naming
// one throws, and read and write take that as no storage.
const local = () => localStorage;
const tab = () => sessionStorage;

// --- the switches and the history ---------------------------------------------

// No combos finished: the history of a first visit, or cleared.
export function noHistory() {
  return { combos: [], best: {} };
}

// The switches as they were left: {english, hints}, English off and hints
// on by default.
export function keptChoices() {
  const kept = read(local, kChoicesKey);
  return { english: kept?.english === true, hints: kept?.hints !== false };
}

export function keepChoices(state) {
  write(local, kChoicesKey, { english: state.english, hints: state.hints });
}

// The history as kept, with anything in it that is not a chain left out.
export function keptHistory() {
  const kept = read(local, kHistoryKey);
  const history = noHistory();
  if (Array.isArray(kept?.combos)) {
    history.combos = kept.combos.filter((c) => kChain.test(c));
  }
  for (const [starter, chain] of Object.entries(kept?.best ?? {})) {
    if (kChain.test(chain) && chain[0] === starter) {
      history.best[starter] = chain;
    }
  }
  return history;
}

// Adds the combo chain, finished (its moves, the starter first), to the
// history, the newest kHistoryMost kept, and as the longest from its
// starter if none kept is as long; then keeps the history. With chain null
// it only keeps the history as it stands.
export function keepFinished(state, chain) {
  if (chain) {
    const { combos, best } = state.history;
    const text = chain.join();
    combos.push(text);
    if (combos.length > kHistoryMost) combos.shift();
    const kept = best[chain[0]];
    if (!kept || kept.split(',').length < chain.length) best[chain[0]] = text;
  }
  write(local, kHistoryKey, state.history);
}

// --- the lab's tables -------------------------------------------------------------

// The tables kept, [{name, table}], oldest first, anything else left out.
export function keptTables() {
  const kept = read(local, kTablesKey);
  return Array.isArray(kept) ? kept.filter((t) =>
    typeof t?.name === 'string' && typeof t?.table === 'string') : [];
}

// Keeps the table of the given code under name, in place of one kept
// under that name before; returns false where nothing could be kept.
export function keepTable(name, code) {
  const tables = keptTables().filter((t) => t.name !== name);
  tables.push({ name, table: code });
  return write(local, kTablesKey, tables.slice(-kTablesMost));
}

// --- a reload -------------------------------------------------------------------------

// Keeps for a reload what link.js gives, {urls, fragment}: the fragment to
// open on a reload of one of the urls; with null, forgets what was kept.
export function keepForReload(kept) {
  if (kept) {
    write(tab, kReloadKey, kept);
  } else {
    try {
      tab().removeItem(kReloadKey);
    } catch {
      // No storage: nothing was kept.
    }
  }
}

// What keepForReload kept, forgotten as it is read, or null.
export function takeKeptForReload() {
  const kept = read(tab, kReloadKey);
  keepForReload(null);
  return kept;
}
