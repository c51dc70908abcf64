// The web console in a real browser: Debian's chromium under playwright-core, against the real
// board (kovane headless on the real clock, the demo programme DEMO.CT, operator "op" with the
// password "operator-pw"). Usage: node console.test.mjs URL [SCREENSHOT.png]
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';

const [url, screenshot] = process.argv.slice(2);
const executablePath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath, args, headless: true });
let failed = 0;
const check = (ok, what) => { if (!ok) { console.log('FAIL: ' + what); failed++; } };
// The page's policy forbids eval, which waitForFunction needs: poll with evaluate instead.
async function waitFor(page, fn, arg, what, seconds = 15) {
  for (let i = 0; i < seconds * 10; i++) {
    if (await page.evaluate(fn, arg)) return;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what);
}
// The board's status record as the page's own session reads it.
const status = (page) => page.evaluate(async () => (await fetch('/api/status')).json());
async function waitForStatus(page, test, what) {
  for (let i = 0; i < 150; i++) {
    const s = await status(page);
    if (test(s)) return s;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what + ': ' + JSON.stringify(await status(page)));
}
const press = (page, keys, text = '') => page.evaluate(async ([k, t]) => {
  document.getElementById('keys').value = k;
  document.getElementById('keys-text').value = t;
  document.querySelector('#keys-form button').click();
}, [keys, text]);

try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  await page.goto(url);
  await page.fill('#login-name', 'op');
  await page.fill('#login-password', 'operator-pw');
  await page.click('#login button[type=submit]');
  await page.waitForSelector('#console:not([hidden])', { timeout: 5000 });

  // The picture follows the board's pages: a new page, a new picture, other pixels.
  const before = await waitForStatus(page, (s) => s.mode === 'running' && s.picture_frame > 0, 'the board runs');
  const firstSrc = await page.getAttribute('#screen', 'src');
  const firstPng = await page.evaluate(async () => [...new Uint8Array(await (await fetch('/api/screen.png')).arrayBuffer())].join());
  await waitForStatus(page, (s) => s.pages_shown > before.pages_shown, 'the next page');
  await waitFor(page, (src) => !document.getElementById('screen').src.endsWith(src), firstSrc, 'the picture follows');
  const nextPng = await page.evaluate(async () => [...new Uint8Array(await (await fetch('/api/screen.png')).arrayBuffer())].join());
  check(nextPng !== firstPng, 'the picture of the next page differs from the first');

  // Stop: the board goes to its main menu; start: it runs again.
  await page.click('#stop');
  await waitForStatus(page, (s) => s.mode === 'menu' && s.screen === 'text', 'stopped at the menu');
  await page.click('#start');
  await waitForStatus(page, (s) => s.mode === 'running', 'running again');

  // Page ends: shown as marks, kept byte for byte, one put in by the button, and one ending the
  // last page on a save unless the operator lets it flow.
  await page.evaluate(() => api('PUT', '/api/news/ENDS.TXT', 'Trang một\u001aTrang hai\u0000Trang ba', 'text/plain; charset=utf-8'));
  await page.fill('#news-name', 'ENDS.TXT');
  await page.click('#news-load');
  await waitFor(page, () => document.getElementById('news-text').value !== '', null, 'the file loads');
  check((await page.inputValue('#news-text')) === 'Trang một␚Trang hai␀Trang ba', 'page ends show as marks: ' + await page.inputValue('#news-text'));
  await page.click('#news-save');
  await waitFor(page, () => document.getElementById('message').textContent !== '', null, 'saved with marks');
  const ends = await page.evaluate(async () => (await fetch('/api/news/ENDS.TXT')).text());
  check(ends === 'Trang một\u001aTrang hai\u0000Trang ba\u001a', 'saved with its page ends and one at the end: ' + JSON.stringify(ends));
  await page.evaluate(() => { const a = document.getElementById('news-text'); a.value = 'AB'; a.setSelectionRange(1, 1); });
  await page.click('#news-page-end');
  check((await page.inputValue('#news-text')) === 'A␚B', 'the button puts a page end at the cursor');
  await page.fill('#news-text', 'Dòng chảy');
  await page.check('#news-flow');
  await page.evaluate(() => { document.getElementById('message').textContent = ''; });
  await page.click('#news-save');
  await waitFor(page, () => document.getElementById('message').textContent !== '', null, 'saved to flow');
  const flows = await page.evaluate(async () => (await fetch('/api/news/ENDS.TXT')).text());
  check(flows === 'Dòng chảy', 'a flowing file is saved without a page end: ' + JSON.stringify(flows));
  await page.uncheck('#news-flow');

  // A news file in UTF-8, previewed, saved and made the programme.
  await page.fill('#news-name', 'MOI.TXT');
  await page.fill('#news-text', 'Tin mới hôm nay\nDòng hai của bản tin\n');
  await page.click('#news-preview');
  await page.waitForSelector('#preview:not([hidden])', { timeout: 15000 });
  await waitFor(page, () => document.getElementById('preview').naturalWidth === 640, null, 'the preview shows');
  await page.click('#news-save');
  await waitFor(page, () => document.getElementById('message').textContent !== '', null, 'saved');
  await waitFor(page, () => [...document.querySelectorAll('#prog-add-name option')].some((o) => o.value === 'MOI.TXT'),
                null, 'the new file is offered');
  await page.evaluate(() => document.querySelectorAll('#prog-list li').forEach((li) => li.remove()));
  await page.selectOption('#prog-add-name', 'MOI.TXT');
  await page.click('#prog-add');
  await page.click('#prog-save');
  await waitFor(page, () => document.getElementById('message').textContent !== '', null, 'programme saved');
  const saved = await page.evaluate(async () => (await fetch('/api/programmes/DEMO.CT')).json());
  check(JSON.stringify(saved) === '["MOI.TXT"]', 'the programme holds the new news file: ' + JSON.stringify(saved));
  // As at the board: stop, open the programme again from the programme menu, run it.
  await page.click('#stop');
  await waitForStatus(page, (s) => s.mode === 'menu', 'stopped for the programme');
  await press(page, 'T Enter M Enter', 'DEMO.CT');
  await page.waitForTimeout(300);
  await press(page, 'Enter Esc');
  await waitForStatus(page, (s) => s.mode === 'menu', 'back at the main menu');
  await page.click('#start');
  const shown = await waitForStatus(page, (s) => s.mode === 'running' && s.news === 'MOI.TXT', 'the new file on the board');
  check(shown.page === 1, 'the new file shows its first page: ' + JSON.stringify(shown));
  await waitFor(page, (frame) => document.getElementById('screen').src.endsWith('f=' + frame) ||
                Number(document.getElementById('screen').src.split('f=')[1]) >= frame, shown.frame, 'the picture of the new file');
  if (screenshot) {
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.waitForTimeout(600);
    await page.screenshot({ path: screenshot, fullPage: false });
  }

  await page.click('#lang');
  check((await page.textContent('#stop')) === 'Stop', 'English a click away');
  await page.click('#logout');
  await page.waitForSelector('#login:not([hidden])', { timeout: 5000 });
  const after = await page.evaluate(async () => (await fetch('/api/status')).status);
  check(after === 401, 'refused after log-out: ' + after);
} catch (e) {
  console.log('FAIL: ' + e.message);
  failed++;
} finally {
  await browser.close();
}
if (!failed) console.log('web browser: all passed');
process.exit(failed ? 1 : 0);
