// Makes the pictures of the web edition that the docs show (web/README.md):
// the page mid-combo at 1280 px, on a phone upright and sideways, in the
// dark after the longest combo, and the table lab at 1280 px and on a
// phone. Each is the built page (build-web/combo.html, or the one in
// $COMBO_WEB_BUILD) in Debian's Chromium, driven as a player drives it.
// Run by hand after a change that shows, and look at what changed before
// committing the pictures; the tests do not make them.
//
// Usage: node tools/web_pictures.mjs [FOLDER]   (doc/ by default; needs
// the page built with tools/web.sh, and web/node_modules)

import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  DESKTOP, LONGEST, PHONE, SIDEWAYS, launch, openPage, typeAnswers,
  waitForExact,
} from '../web/tests/helpers.mjs';

const root = fileURLToPath(new URL('../', import.meta.url));
const folder = process.argv[2] ?? path.join(root, 'doc');

// The lab with the game's table and 7 -> 7 and 8 -> 8 added, a combo
// begun on it, the atlas counted, and its chart in view.
async function labBegun(page) {
  await page.locator('#lab').check();
  await page.locator('#chart button[data-link="7,7"]').click();
  await page.locator('#chart button[data-link="8,8"]').click();
  await typeAnswers(page, ['8', '8', '7']);
  await waitForExact(page);
  await page.locator('#chart').evaluate((el) => el.scrollIntoView());
}

// Each picture: its file, the link it opens, the window, what is done
// before it is taken, and what it shows (the page's window, or a part).
const kPictures = [
  ['web-edition-1280.png', '#8,7,6', DESKTOP,
   (page) => page.locator('#step-on').click()],
  ['web-edition-360.png', '#8,7,6', PHONE],
  ['web-edition-740x360.png', '#8,7,6', SIDEWAYS],
  ['web-edition-dark-360.png', `#${LONGEST}`,
   { ...PHONE, colorScheme: 'dark' },
   (page) => page.locator('#graph').evaluate((el) => el.scrollIntoView())],
  ['web-edition-dark-1280.png', `#${LONGEST}`,
   { ...DESKTOP, colorScheme: 'dark' }],
  ['web-lab-1280.png', '', { viewport: { ...DESKTOP.viewport, height: 900 } },
   labBegun, (page) => page.locator('section.chart')],
  ['web-lab-360.png', '', PHONE, labBegun],
];

const browser = await launch();
try {
  mkdirSync(folder, { recursive: true });
  for (const [file, fragment, options, ready, part] of kPictures) {
    const page = await openPage(browser, fragment, options);
    if (ready) await ready(page);
    await (part ? part(page) : page).screenshot({
      path: path.join(folder, file) });
    if (page.errors.length) {
      throw new Error(`${file}: script errors: ${page.errors}`);
    }
    await page.close();
    console.log(`web_pictures: ${path.join(folder, file)}`);
  }
} finally {
  await browser.close();
}
