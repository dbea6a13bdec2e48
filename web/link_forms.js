// The link's two forms: a session's answers, and its table where it is not
// the game's, written into an address's fragment, and read back from one
// an answer at a time, as the engine reads them. link.js chooses the form
// and writes the address; web/README.md has the forms in full.
//   - plain, as the page has always written it: each answer's bytes
//     percent-encoded as encodeURIComponent does, joined by commas, as in
//     #8,1,7%206: a short link reads, and is edited, by hand.
//   - compact: ':' and sections, each a letter and its characters, of the
//     64 of base64url. The answers are section 'a': four bits for an answer
//     that is one digit, as most are, any other line escaped with its
//     bytes; a third of the plain form, or less. Section 't', first, is
//     the table of links where it is not the game's: its 64 bits (see
//     tableHalves in lab_engine.js), the highest first, in 11 characters.

import { narrowBytes, narrowTyped } from './engine.js';

// The fragment's characters are ASCII, written as bytes.
const fragmentText = new TextDecoder('latin1');

// Each ASCII character as a line of its own: the bytes of the most common
// answers, made once.
const kByte = Array.from({ length: 128 }, (_, c) => Uint8Array.of(c));

// --- the plain form -----------------------------------------------------------

// The bytes that encodeURIComponent leaves as they are; the first 64 are
// the digits of the compact form.
const kUnreservedText =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()";
const kUnreserved = new Uint8Array(128);
for (const c of kUnreservedText) kUnreserved[c.charCodeAt(0)] = 1;
const kHex = new TextEncoder().encode('0123456789ABCDEF');

// The answers, each percent-encoded as encodeURIComponent does, joined by
// commas.
export function plainFragment(state) {
  const out = new Uint8Array(3 * state.typedLength + state.count);
  let n = 0;
  let start = 0;
  for (let a = 0; a < state.count; ++a) {
    if (a > 0) out[n++] = 44;  // ','
    const end = state.ends[a];
    for (let i = start; i < end; ++i) {
      const b = state.typed[i];
      if (kUnreserved[b]) {
        out[n++] = b;
      } else {
        out[n++] = 37;  // '%'
        out[n++] = kHex[b >> 4];
        out[n++] = kHex[b & 15];
      }
    }
    start = end;
  }
  return fragmentText.decode(out.subarray(0, n));
}

// The answers of a plain link, one at a time, as the engine reads them:
// each percent-decoded as decodeURIComponent does, or taken as it is where
// that fails.
function plainAnswers(engine, link) {
  let at = link === '' ? 1 : 0;
  const source = {
    form: 'plain',
    failure: null,
    // How many answers it holds, counted up to most.
    count: (most) => {
      let n = link === '' ? 0 : 1;
      for (let i = link.indexOf(','); i >= 0 && n < most;
           i = link.indexOf(',', i + 1)) {
        ++n;
      }
      return n;
    },
    next: () => {
      if (at > link.length) return null;
      let end = link.indexOf(',', at);
      if (end < 0) end = link.length;
      const from = at;
      at = end + 1;
      const c = link.charCodeAt(from);
      if (end - from === 1 && c < 128) return kByte[c];
      let part = link.slice(from, end);
      try {
        part = decodeURIComponent(part);
      } catch {
        // A stray % stays as it is.
      }
      const bytes = narrowTyped(engine, part);
      if (bytes === null) source.failure = 'long';
      return bytes;
    },
  };
  return source;
}

// --- the compact form ---------------------------------------------------------

// The 64 characters of base64url, each 6 bits, the first the highest.
const kDigits = kUnreservedText.slice(0, 64);
const kDigitCodes = new TextEncoder().encode(kDigits);
const kDigitValues = new Int8Array(128).fill(-1);
for (let i = 0; i < 64; ++i) kDigitValues[kDigits.charCodeAt(i)] = i;

// The answers are read 4 bits at a time: 0 to 9 the line of that digit
// alone; kEscape any other line, then its length, 3 bits at a time, the
// lowest first, each with 8 added where more follow, then its bytes, 4 bits
// at a time, the high ones first; kFiller, last, where the characters hold
// 4 bits more than the answers fill. The other values are kept.
const kEscape = 10;
const kFiller = 15;

export function compactFragment(state) {
  const { typed, ends } = state;
  // An answer takes at most 6 groups of 4 bits, and 2 more a byte.
  const out = new Uint8Array(
      3 + Math.ceil((6 * state.count + 2 * state.typedLength) * 2 / 3));
  out[0] = 58;  // ':'
  out[1] = 97;  // 'a', the answers
  let n = 2;
  let held = 0;
  let bits = 0;
  const put = (four) => {
    held = (held << 4) | four;
    bits += 4;
    if (bits >= 6) {
      bits -= 6;
      out[n++] = kDigitCodes[held >> bits];
      held &= (1 << bits) - 1;
    }
  };
  let start = 0;
  for (let a = 0; a < state.count; ++a) {
    const end = ends[a];
    const first = typed[start];
    if (end - start === 1 && first >= 48 && first <= 57) {
      put(first - 48);
    } else {
      put(kEscape);
      let rest = end - start;
      for (; rest > 7; rest >>= 3) put(8 | (rest & 7));
      put(rest);
      for (let i = start; i < end; ++i) {
        put(typed[i] >> 4);
        put(typed[i] & 15);
      }
    }
    start = end;
  }
  if (bits === 2) put(kFiller);
  if (bits === 4) out[n++] = kDigitCodes[held << 2];
  return fragmentText.decode(out.subarray(0, n));
}

// A table of links in the 11 characters of section 't': its 64 bits and
// two zero bits after them, 6 to a character, the highest first.
export function tableCode(table) {
  let code = '';
  for (let shift = 58n; shift >= -2n; shift -= 6n) {
    const value = shift >= 0n ? table >> shift : table << -shift;
    code += kDigits[Number(value & 63n)];
  }
  return code;
}

// The table of a section 't', or null if it is not one.
export function tableOfCode(code) {
  if (code.length !== 11) return null;
  let value = 0n;
  for (const c of code) {
    const digit = kDigitValues[c.charCodeAt(0) & 127];
    if (c.charCodeAt(0) > 127 || digit < 0) return null;
    value = (value << 6n) | BigInt(digit);
  }
  return (value & 3n) === 0n ? value >> 2n : null;
}

// The 4-bit groups of the characters of a compact section, and whether
// they are all of the 64 (clean): the groups end before one that is not.
function groupsOf(text) {
  const groups = new Uint8Array(Math.ceil(text.length * 3 / 2));
  let n = 0;
  let held = 0;
  let bits = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    const value = c < 128 ? kDigitValues[c] : -1;
    if (value < 0) return { groups: groups.subarray(0, n), clean: false };
    held = ((held << 6) | value) & 1023;
    for (bits += 6; bits >= 4; bits -= 4) groups[n++] = (held >> (bits - 4)) & 15;
  }
  return { groups: groups.subarray(0, n), clean: true };
}

// How many answers the groups of a compact section hold, counted up to
// most: as many as compactAnswers gives, up to where it finds damage. In
// one loop, not an answer at a time: a long link is counted before it
// opens.
function countCompact(groups, most) {
  let n = 0;
  let at = 0;
  while (n < most && at < groups.length) {
    const group = groups[at++];
    if (group === kEscape) {
      let length = 0;
      let more = 8;
      for (let shift = 0; more; shift += 3) {
        if (at === groups.length || shift > 15) return n;
        more = groups[at] & 8;
        length |= (groups[at++] & 7) << shift;
      }
      if (at + 2 * length > groups.length) return n;
      at += 2 * length;
    } else if (group > 9) {
      return n;
    }
    ++n;
  }
  return n;
}

// The answers of a compact section, one at a time, as the engine reads them
// (narrowed).
function compactAnswers(engine, { groups, clean }) {
  let at = 0;
  let line = new Uint8Array(64);
  const fail = (why) => {
    source.failure = why;
    return null;
  };
  const source = {
    form: 'compact',
    failure: null,
    count: (most) => countCompact(groups, most),
    next: () => {
      if (at === groups.length) return clean ? null : fail('damaged');
      const group = groups[at++];
      if (group <= 9) return kByte[48 + group];
      if (group === kFiller && at === groups.length && clean) return null;
      if (group !== kEscape) return fail('damaged');
      let length = 0;
      for (let shift = 0, more = 8; more; shift += 3) {
        if (at === groups.length || shift > 15) return fail('damaged');
        more = groups[at] & 8;
        length |= (groups[at++] & 7) << shift;
      }
      if (at + 2 * length > groups.length) return fail('damaged');
      if (line.length < length) line = new Uint8Array(length);
      for (let i = 0; i < length; ++i, at += 2) {
        line[i] = (groups[at] << 4) | groups[at + 1];
      }
      return narrowBytes(engine, line.subarray(0, length)) ?? fail('long');
    },
  };
  return source;
}

// The answers of a link in either form, and its table (null for the
// game's). A compact link with a section the page does not know opens
// nothing: its answers might mean other moves.
export function linkAnswers(engine, link) {
  // The sources note their failure on themselves: a table is added to them,
  // never a copy made.
  if (!link.startsWith(':')) {
    return Object.assign(plainAnswers(engine, link), { table: null });
  }
  let answers = '';
  let table = null;
  const refused = (failure, part) => ({ form: 'compact', failure, part,
                                        table: null, count: () => 0,
                                        next: () => null });
  for (const [i, section] of link.slice(1).split(':').entries()) {
    if (section[0] === 't' && i === 0) {
      table = tableOfCode(section.slice(1));
      if (table === null) return refused('damaged', 't');
    } else if (section[0] === 'a') {
      answers = section.slice(1);
    } else {
      return refused(section ? 'unknown' : 'damaged', section.slice(0, 1));
    }
  }
  return Object.assign(compactAnswers(engine, groupsOf(answers)), { table });
}
