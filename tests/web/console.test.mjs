// The web console in a real browser: Debian's chromium under playwright-core, against the fake
// board. Usage: node console.test.mjs URL   (the board serves operator "op", password "operator-pw")
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';

const url = process.argv[2];
const executablePath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath, args, headless: true });
let failed = 0;
const check = (ok, what) => { if (!ok) { console.log('FAIL: ' + what); failed++; } };
// The page's policy forbids eval, which waitForFunction needs: poll with evaluate instead.
async function waitFor(page, fn, arg, what) {
  for (let i = 0; i < 50; i++) {
    if (await page.evaluate(fn, arg)) return;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what);
}

try {
  const page = await browser.newPage();
  await page.goto(url);
  await page.fill('#login-name', 'op');
  await page.fill('#login-password', 'operator-pw');
  await page.click('#login button[type=submit]');
  await page.waitForSelector('#console:not([hidden])', { timeout: 5000 });
  // The picture follows the board's pages.
  const first = await page.getAttribute('#screen', 'src');
  await waitFor(page, (src) => document.getElementById('screen').src.indexOf(src) < 0, first, "(src) => document.getElementById('screen");
  check(true, 'picture changes');
  await page.click('#stop');
  await waitFor(page, () => document.getElementById('status').textContent.includes('menu'), null, "() => document.getElementById('status').");
  await page.click('#start');
  await waitFor(page, () => document.getElementById('status').textContent.includes('running'), null, "() => document.getElementById('status').");
  // A news file in UTF-8, saved and put into the programme.
  await page.fill('#news-name', 'MOI.TXT');
  await page.fill('#news-text', 'Tin mới\nDòng hai\n');
  await page.click('#news-save');
  await waitFor(page, () => document.getElementById('message').textContent !== '', null, "() => document.getElementById('message')");
  await page.click('#files h2');
  await page.evaluate(() => document.getElementById('journal-load').click());
  await page.waitForFunction(() => [...document.querySelectorAll('#prog-add-name option')].some((o) => o.value === 'MOI.TXT'),
                             null, { timeout: 5000 });
  await page.selectOption('#prog-add-name', 'MOI.TXT');
  await page.click('#prog-add');
  await page.click('#prog-save');
  await page.waitForTimeout(300);
  const saved = await page.evaluate(async () => (await fetch('/api/programmes/DEMO.CT')).json());
  check(saved.includes('MOI.TXT'), 'programme holds the new news file: ' + JSON.stringify(saved));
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
