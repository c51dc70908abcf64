// The fleet console's page in a real browser: Debian's chromium under playwright-core, against
// the real kovane-fleet on a real mosquitto with three real boards b1, b2 (group tang1) and b3
// (group tang2), operator "op" / "operator-pw". At 1280×800 and 390×844, with axe-core on every
// screen: the grid shows the boards with thumbnails, a group command is answered board by board,
// an emergency message reaches its group only, fields with markup stay text (a table of them); on the desktop
// also a board killed shows offline, and the broker killed and started again brings the banner
// and takes it away.
// Usage: node fleet.test.mjs URL SCRATCH BROKER_PORT BOARD1_PID [SCREENSHOT_PREFIX]
// (SCRATCH holds mosquitto.conf and broker.pid, as tests/remote_fleet/broker.sh writes them)
import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { connect } from 'node:net';

const [url, scratch, brokerPort, board1Pid, shots] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const executablePath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath, args, headless: true });
let failed = 0;
const check = (ok, what) => { if (!ok) { console.log('FAIL: ' + what); failed++; } };
const MARKUP_ID = 'x<img src=x onerror=window.pwned=1>';

// The page's policy forbids eval, which waitForFunction needs: poll with evaluate instead.
async function waitFor(page, fn, arg, what, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if (await page.evaluate(fn, arg)) return;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what);
}
const boards = (page) => page.evaluate(async () => (await fetch('/api/boards')).json());
async function waitForBoards(page, test, what, seconds = 20) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    const list = await boards(page);
    if (test(list)) return list;
    await page.waitForTimeout(200);
  }
  throw new Error('timed out: ' + what + ': ' + JSON.stringify(await boards(page)));
}
const byId = (list, id) => list.find((b) => b.id === id) || {};
const text = (page, selector) => page.evaluate((s) => document.querySelector(s).innerText, selector);
const cardText = (page, id) => page.evaluate((i) => {
  const card = [...document.querySelectorAll('#grid li')].find((li) => li.dataset.board === i);
  return card ? card.innerText : '';
}, id);

async function screenIsSound(page, name, phone) {
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  check(overflow <= 0, name + ': the page scrolls sideways by ' + overflow + ' px');
  if (phone) {
    const small = await page.evaluate(() => [...document.querySelectorAll('button, input, select, .button')]
      .filter((el) => el.offsetParent !== null && el.type !== 'radio' && el.type !== 'checkbox')
      .filter((el) => el.getBoundingClientRect().height < 44)
      .map((el) => (el.id || el.textContent.trim()) + ' ' + el.getBoundingClientRect().height));
    check(small.length === 0, name + ': controls lower than 44 px: ' + small.join(', '));
  }
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource + '\n;0');
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  });
  check(found.length === 0, name + ': axe: ' + found.join('; '));
}

async function logIn(page) {
  await page.fill('#login-name', 'op');
  await page.fill('#login-password', 'operator-pw');
  await page.click('#login button[type=submit]');
  await page.waitForSelector('#console:not([hidden])', { timeout: 5000 });
}

// The three boards as cards, each with its thumbnail drawn, in words.
async function gridShowsTheBoards(page, phone) {
  await waitFor(page, () => ['b1', 'b2', 'b3'].every((id) => {
    const card = [...document.querySelectorAll('#grid li')].find((li) => li.dataset.board === id);
    const img = card && card.querySelector('.thumb img');
    return img && img.complete && img.naturalWidth > 0;
  }), null, 'three cards with thumbnails', 30);
  for (const id of ['b1', 'b2', 'b3']) {
    const seen = await cardText(page, id);
    check(/trực tuyến/.test(seen) && /Chế độ\s+đang chạy/.test(seen), id + '\'s card says online and running: ' + seen);
  }
  await screenIsSound(page, 'grid', phone);
  if (shots) await page.screenshot({ path: shots + (phone ? '-phone.png' : '-desktop.png'), fullPage: !phone });
}

// Every field of a board's record that holds markup is shown as the text it is, on its card and
// in its detail; a board whose id is markup is not taken by the console at all.
const MARKUP_STATUS = JSON.parse(readFileSync(new URL('./fleet_markup_status.json', import.meta.url), 'utf8'));
const shownAs = (field, value) => field === 'schedule' ? value.replace(/^line 1: /, '') : value;
async function markupStaysText(page) {
  await waitFor(page, () => [...document.querySelectorAll('#grid li')].some((li) => li.dataset.board === 'markup-1'),
    null, 'the card of markup-1');
  const card = await cardText(page, 'markup-1');
  await page.click('#grid li[data-board="markup-1"] .board-id');
  await waitFor(page, () => /markup-1/.test(document.getElementById('detail-title').textContent), null, 'the detail of markup-1');
  const detail = await text(page, '#detail-status');
  for (const [field, value] of Object.entries(MARKUP_STATUS)) {
    check(card.includes(shownAs(field, value)), 'the card shows ' + field + ' as text: ' + card);
    check(detail.includes(shownAs(field, value)), 'the detail shows ' + field + ' as text: ' + detail);
  }
  const injected = await page.evaluate(() => window.pwned !== undefined ||
    document.querySelector('main img[src="x"], main script, main svg, main iframe, main marquee, main details, main b, main a[href^="javascript"], main style') !== null);
  check(!injected, 'no markup from a board became part of the page');
  const ids = (await boards(page)).map((b) => b.id);
  check(!ids.includes(MARKUP_ID) && ids.includes('markup-1'), 'a board id with markup is not taken: ' + JSON.stringify(ids));
  check(!(await page.evaluate((id) => document.body.innerText.includes(id), MARKUP_ID)), 'a board id with markup is nowhere on the page');
  await page.click('#detail-back');
}

// `next` to the group tang1: b1 and b2 answer, b3 is not asked.
async function groupCommandAnswered(page, phone) {
  await page.click('#tabs button[data-tab=commands]');
  await page.waitForSelector('#commands:not([hidden])');
  await page.selectOption('#command-group', 'tang1');
  await page.selectOption('#command-what', 'next');
  await page.click('#command-form button[type=submit]');
  await waitFor(page, () => {
    const rows = [...document.querySelectorAll('#replies-body tr')].map((r) => r.innerText);
    return rows.length === 2 && rows.every((r) => r.includes('đã làm'));
  }, null, 'the answers of b1 and b2', 15);
  const rows = await text(page, '#replies-body');
  check(/b1/.test(rows) && /b2/.test(rows) && !/b3/.test(rows), 'exactly the group answered: ' + rows);
  check(/2 đã làm/.test(await text(page, '#command-message')), 'the tally said: ' + await text(page, '#command-message'));
  await screenIsSound(page, 'commands', phone);
  await page.click('#tabs button[data-tab=boards]');
}

// The emergency message in two clicks, to tang2 only, and its end.
async function emergencyToAGroup(page, phone, words) {
  await page.selectOption('#filter-group', 'tang2');
  await page.click('#emergency-open');
  check((await page.inputValue('#emergency-group')) === 'tang2', 'the group of the filter is chosen');
  await page.fill('#emergency-text', words);
  check((await text(page, '#emergency-preview')) === words, 'the preview holds the text');
  await screenIsSound(page, 'emergency', phone);
  await page.click('#emergency-send');
  const list = await waitForBoards(page, (l) => byId(l, 'b3').news === 'KHAN CAP', 'b3 shows the alert', 30);
  check(byId(list, 'b1').news !== 'KHAN CAP' && byId(list, 'b2').news !== 'KHAN CAP', 'the other group goes on: ' + JSON.stringify(list.map((b) => [b.id, b.news])));
  await waitFor(page, () => /b3: đã làm/.test(document.getElementById('emergency-replies').innerText), null, 'b3\'s answer in the dialog');
  await page.click('#emergency-end');
  await waitForBoards(page, (l) => byId(l, 'b3').news !== 'KHAN CAP', 'the alert ends on b3', 30);
  await page.click('#emergency-close');
  await page.selectOption('#filter-group', '');
}

const listening = (port) => new Promise((resolve) => {
  const s = connect(Number(port), '127.0.0.1');
  s.on('connect', () => { s.destroy(); resolve(true); });
  s.on('error', () => resolve(false));
});

// The broker killed: the banner says so with the age of the state; started again: it goes.
async function brokerGoneAndBack(page) {
  const pid = Number(readFileSync(scratch + '/broker.pid', 'utf8'));
  process.kill(pid);
  await waitFor(page, () => /Mất kết nối với broker/.test(document.getElementById('broker').textContent), null, 'the broker banner', 20);
  check(/cũ \d+/.test(await text(page, '#broker')), 'the banner tells the age: ' + await text(page, '#broker'));
  check((await page.evaluate(() => document.querySelectorAll('#grid li').length)) >= 3, 'the last state is kept');
  await screenIsSound(page, 'broker gone', false);
  const broker = spawn('mosquitto', ['-c', scratch + '/mosquitto.conf'], { stdio: 'ignore', detached: false });
  writeFileSync(scratch + '/broker.pid', String(broker.pid));
  for (let i = 0; i < 100 && !(await listening(brokerPort)); i++) await page.waitForTimeout(50);
  await waitFor(page, () => document.getElementById('broker').textContent === '', null, 'the banner goes', 60);
}

async function boardKilledShowsOffline(page) {
  process.kill(Number(board1Pid), 'SIGKILL');
  await waitForBoards(page, (l) => byId(l, 'b1').online === false, 'b1 offline in the API', 60);
  await waitFor(page, () => {
    const first = document.querySelector('#grid li:not([hidden])');
    return first && first.dataset.board === 'b1' && /mất tích|đã tắt/.test(first.innerText);
  }, null, 'b1 first and offline in the grid', 20);
}

async function asOperator(size, phone) {
  const context = await browser.newContext({ viewport: size, locale: 'vi-VN', hasTouch: phone, isMobile: phone });
  const page = await context.newPage();
  const policy = [];
  page.on('console', (m) => { if (/Content Security Policy/i.test(m.text())) policy.push(m.text()); });
  await page.goto(url);
  await screenIsSound(page, 'log-in', phone);
  await logIn(page);
  await gridShowsTheBoards(page, phone);
  await markupStaysText(page);
  await groupCommandAnswered(page, phone);
  await emergencyToAGroup(page, phone, 'KHẨN: mất điện tầng ' + (phone ? '2' : '1'));
  if (!phone) {
    await brokerGoneAndBack(page);
    await boardKilledShowsOffline(page);
  }
  check(policy.length === 0, 'the page breaks none of its own policy: ' + policy.join('; '));
  await context.close();
}

for (const [size, phone] of [[{ width: 390, height: 844 }, true], [{ width: 1280, height: 800 }, false]]) {
  try {
    await asOperator(size, phone);
  } catch (e) {
    console.log('FAIL (' + (phone ? 'phone' : 'desktop') + '): ' + e.message);
    failed++;
  }
}
await browser.close();
if (!failed) console.log('fleet browser: all passed');
process.exit(failed ? 1 : 0);
