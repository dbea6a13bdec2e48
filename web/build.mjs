// Puts the page together into one file: the template shell.html with
// style.css where its STYLE line is; the engine, deflated, in base64 where
// its ENGINE line is; the page's ES modules, bundled by esbuild into one
// script, deflated, in base64 where its CODE line is; and a loader for them
// where its SCRIPT line is, which inflates both with the browser's own
// DecompressionStream and runs the script. The one file opens from disk,
// works offline and makes no request.
//
// The page's script runs only once the engine and the script are inflated,
// compiled and started: several times as long as an empty page takes to
// load. So the screen's first prompt for a new session is drawn into the
// page here, in node, by the page's own code: engine.js loads the engine,
// session.js starts a session, and screen.js draws it as HTML, as the
// page's script draws it on #screen. The player sees the prompt with the
// browser's first frame, and the answers, the picture and the chart with
// the script.
//
// The engine and the script go in deflated: the page is half the size it
// would be with them in it as they are (the engine in base64 alone), 49 KB
// against 57 KB sent gzip compressed, and the player sees the first prompt
// and can answer as soon (bench/README.md, "Packing the page").
//
// Usage: node web/build.mjs ENGINE.wasm OUTPUT.html   (tools/web.sh runs it)

import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import * as esbuild from 'esbuild';
import { loadEngine } from './engine.js';
import { screenHtml } from './screen.js';
import { newSession } from './session.js';

const web = path.dirname(fileURLToPath(import.meta.url));
const [engineFile, outputFile] = process.argv.slice(2);
if (!engineFile || !outputFile) {
  console.error('usage: node web/build.mjs ENGINE.wasm OUTPUT.html');
  process.exit(2);
}

function fail(message) {
  console.error(`build.mjs: ${message}`);
  process.exit(1);
}

// What esbuild does to every part: minified, its text kept in UTF-8 (the
// page's charset), no comments kept.
const kMinify = { minify: true, charset: 'utf8', legalComments: 'none' };

// A file of web/ bundled by esbuild, as text.
async function bundled(name, options) {
  const result = await esbuild.build({
    entryPoints: [path.join(web, name)], bundle: true, write: false,
    logLevel: 'silent', ...kMinify, ...options,
  });
  if (result.warnings.length) fail(`${name}: esbuild warned`);
  return result.outputFiles[0].text.trim();
}

// A small script of the page, minified.
async function minified(code) {
  return (await esbuild.transform(code, { loader: 'js', ...kMinify }))
      .code.trim();
}

// The page's modules, main.js and what it imports, as one classic script
// (esbuild's iife), in strict mode as modules are: put into the page by the
// loader, a classic script runs at once, in the loader's task, where a
// module would run in a later task, after the browser may have laid the
// page out again. It runs as an inline script of the page, which the
// page's policy allows, as it does not allow eval.
const script = await bundled('main.js', {
  format: 'iife', banner: { js: "'use strict';" },
});

// The loader, the one script the page runs as it is, at the end of its
// body, inflates the engine and the script at once with the browser's own
// DecompressionStream, leaves the engine's bytes on a new script element,
// and runs the script as that element's text, an inline script of the
// page. main.js takes the engine from there. The streams start from the
// bytes themselves: a Blob's stream would go through the browser process
// first. The script waits for the page's first frame, with the first
// prompt drawn into it, so that the player sees the prompt as soon as the
// browser can draw it: a task after an animation frame comes after that
// frame. A link, which hides that prompt, does not wait; nor does a page
// not shown, which gets no frames.
const loader = await minified(`(async () => {
const drawn = new Promise((resolve) => {
  if (document.hidden || document.documentElement.classList.contains('opening')) {
    resolve();
  } else {
    requestAnimationFrame(() => setTimeout(resolve));
  }
});
const unpack = async (id) => {
  const text = document.getElementById(id).textContent.trim();
  const packed = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) :
      Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const stream = new ReadableStream({ start(c) {
    c.enqueue(packed);
    c.close();
  } }).pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
};
const [engine, code] = await Promise.all([unpack('engine'), unpack('code'),
                                          drawn]);
const script = document.createElement('script');
script.engine = engine;
script.textContent = new TextDecoder().decode(code);
document.body.append(script);
})();
`);

// The first script of the page, in its head. A link, a reload or a step
// back opens on a combo of its own, not on a new session's prompt: then the
// prompt drawn into the page is hidden (class opening) until the page's
// script has opened it.
const early = await minified(`(() => {
const how = performance.getEntriesByType('navigation')[0];
if (location.hash.length > 1 || (how !== undefined && how.type !== 'navigate')) {
  document.documentElement.classList.add('opening');
}
})();
`);

// What the page's script draws on #screen for a new session, with nothing
// kept in the browser. Of the fields of the page's state (main.js declares
// them), starting a session and drawing its screen read only these three;
// they set the others.
const engineBytes = readFileSync(engineFile);
const first = { engine: loadEngine(engineBytes), session: 0,
                lines: new Float64Array(1) };
newSession(first);

// Bytes or text deflated, in base64, as the loader inflates them.
function deflated(bytes) {
  return deflateRawSync(bytes, { level: 9 }).toString('base64');
}

// The template without its comments, indentation and empty lines, each
// {{{ NAME }}} replaced by what goes there.
const parts = {
  STYLE: await bundled('style.css'),
  EARLY: early,
  SCREEN: screenHtml(first).html,
  ENGINE: deflated(engineBytes),
  CODE: deflated(script),
  SCRIPT: loader,
};
const page = readFileSync(path.join(web, 'shell.html'), 'utf8')
    .replace(/<!--[\s\S]*?-->/g, '')
    .split('\n')
    .map((line) => line.replace(/^ +/, ''))
    .filter((line) => line !== '')
    .join('\n')
    .replace(/\{\{\{ ([A-Z]+) \}\}\}/g, (_, name) => {
      if (parts[name] === undefined) fail(`shell.html: no part ${name}`);
      return parts[name];
    });
writeFileSync(outputFile, `${page}\n`);
