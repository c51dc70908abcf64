// The fleet console's page in a real browser: Debian's chromium under playwright-core, against
// the real kovane-fleet on a real mosquitto with three real boards b1, b2 (group tang1) and b3
// (group tang2) and a content folder for tang1, operator "op" / "operator-pw". At 1280×800 and
// 390×844, with axe-core on every screen: the grid shows the boards with thumbnails (also in
// English), every refusal code the server sends has words, fields with markup stay text (a
// table of them), a board's full picture comes on demand, a group command is answered board by
// board, an emergency message previewed by the board's renderer reaches its group only, a news
// edit previewed page by page is published, a programme, a schedule and a settings file edited
// in the board console's editors are published, proof of play
// is reported by board and group with its CSV; on the desktop
// also the broker killed and started again brings the banner and takes it away, and a board
// killed shows offline.
// Usage: node fleet.test.mjs URL SCRATCH BROKER_PORT BOARD1_PID [SCREENSHOT_PREFIX]
// (SCRATCH holds mosquitto.conf and broker.pid, as tests/remote_fleet/broker.sh writes them)
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import * as harness from './harness.mjs';
import { check, countFailure, failed } from './harness.mjs';

const [url, scratch, brokerPort, board1Pid, shots] = process.argv.slice(2);
const browser = await harness.launchBrowser();
const MARKUP_ID = 'x<img src=x onerror=window.pwned=1>';

const waitFor = (page, fn, arg, what, seconds = 20) => harness.waitFor(page, fn, arg, what, seconds);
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

const screenIsSound = (page, name, phone) => harness.screenIsSound(page, name, phone);

// Every refusal code the console's server can send (its sources and the shared gate's), worded
// by the page in both languages from its values: a code added to the server without words
// here fails.
function codesTheServerSends() {
  const codes = new Set();
  for (const dir of ['remote/fleet_console', 'remote/web']) {
    const at = new URL('../../src/' + dir + '/', import.meta.url);
    for (const name of readdirSync(at).filter((n) => n.endsWith('.cpp'))) {
      const source = readFileSync(new URL(name, at), 'utf8');
      for (const m of source.matchAll(/(?:ErrorResponse\(|\{)\s*\d{3},\s*"([a-z_]+)"/g)) codes.add(m[1]);
    }
  }
  return [...codes];
}
async function everyCodeWorded(page) {
  const codes = codesTheServerSends();
  check(codes.includes('no_such_board') && codes.includes('log_in_first'), 'the server\'s codes are found: ' + codes);
  const problems = await page.evaluate((list) => {
    const values = { board: 'b9', group: 'tang9', command: 'dance', folder: 'tang1', reason: 'why', limit: 366,
      line: 3, column: 7, mode: 'menu', char: 'U+20AC', wait: 9, name: 'X.TXT', field: 'from', value: 1,
      expected: 'a day YYYY-MM-DD', key: 'F13', byte: '0xFF', allowed: 'GET', page: 4, pages: 3, kept: 3 };
    return list.filter((code) => {
      if (!ERRORS[code]) return true;
      const vi = wordsOf({ code, values }, 'vi'), en = wordsOf({ code, values }, 'en');
      return !vi || !en || vi === en || /undefined|NaN|\[object/.test(vi + en);
    });
  }, codes);
  check(problems.length === 0, 'codes the server sends that the page does not word in both languages: ' + problems.join(', '));
}

async function logIn(page) {
  await page.fill('#login-name', 'op');
  await page.fill('#login-password', 'operator-pw');
  await page.click('#login button[type=submit]');
  // As long as the page's other waits: a loaded machine slows the memory-hard password check
  // and chromium many times over.
  await page.waitForSelector('#console:not([hidden])', { timeout: 30000 });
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
  // The same in English, complete.
  await page.click('#lang');
  await waitFor(page, () => document.documentElement.lang === 'en', null, 'the page in English');
  const english = await cardText(page, 'b1');
  check(/online/.test(english) && /Mode\s+running/.test(english) && !/trực tuyến/.test(english), 'b1\'s card in English: ' + english);
  await screenIsSound(page, 'grid in English', phone);
  await shot(page, phone, 'english');
  await page.click('#lang');
  await waitFor(page, () => document.documentElement.lang === 'vi', null, 'the page in Vietnamese again');
}

// A screen's picture beside the two the docs show, for a person to look at.
async function shot(page, phone, name) {
  if (shots) await page.screenshot({ path: shots + '-' + name + (phone ? '-phone.png' : '-desktop.png'), fullPage: !phone });
}

// A board's detail: its status, and the full picture on demand.
async function pictureOnDemand(page, phone) {
  await page.click('#grid li[data-board="b2"] .board-id');
  await waitFor(page, () => /b2/.test(document.getElementById('detail-title').textContent), null, 'the detail of b2');
  check(/Phiên bản/.test(await text(page, '#detail-status')), 'the detail shows b2\'s status: ' + await text(page, '#detail-status'));
  await page.click('#picture-ask');
  await waitFor(page, () => {
    const img = document.getElementById('picture');
    return !img.hidden && img.complete && img.naturalWidth === 640 && img.naturalHeight === 480;
  }, null, 'b2\'s full picture', 15);
  await screenIsSound(page, 'detail', phone);
  await shot(page, phone, 'detail');
  await page.click('#detail-back');
}

// Every field of a board's record that holds markup is shown as the text it is, on its card and
// in its detail; a board whose id is markup is not taken by the console at all.
const MARKUP_STATUS = JSON.parse(readFileSync(new URL('./fleet_markup_status.json', import.meta.url), 'utf8'));
const shownAs = (field, value) => field === 'schedule' ? value.replace(/^line 1: /, '') : value;
// markup-1's retained topics, as the board itself may publish them ('' takes one away).
function publishAsMarkupBoard(leaf, payload) {
  execFileSync('mosquitto_pub', ['-h', '127.0.0.1', '-p', brokerPort, '--cafile', scratch + '/pki/ca.crt',
    '-u', 'markup-1', '-P', 'pw-markup1-secret', '-r', '-t', 'kovane/markup-1/' + leaf,
    ...(payload === '' ? ['-n'] : ['-m', payload])], { timeout: 10000 });
}

async function markupStaysText(page) {
  publishAsMarkupBoard('online', '1');
  publishAsMarkupBoard('status', JSON.stringify(MARKUP_STATUS));
  await waitFor(page, (id) => [...document.querySelectorAll('#grid li')].some((li) => li.dataset.board === id), 'markup-1',
    'the card of markup-1');
  await waitFor(page, () => /Sự cố/.test(document.querySelector('#grid li[data-board="markup-1"]').innerText), null,
    'the status of markup-1 on its card');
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
  // The board takes its topics away: its card goes.
  publishAsMarkupBoard('status', '');
  publishAsMarkupBoard('online', '');
  await waitFor(page, (id) => ![...document.querySelectorAll('#grid li')].some((li) => li.dataset.board === id),
    'markup-1', 'the card of markup-1 goes with its topics');
}

// `next` to the group tang1: b1 and b2 answer, b3 is not asked.
async function groupCommandAnswered(page, phone) {
  await page.click('#tabs button[data-tab=commands]');
  await page.waitForSelector('#commands:not([hidden])');
  check(await page.evaluate(() => document.getElementById('command-board').offsetParent === null),
    'the board\'s choice is not shown while a group is the target');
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
  await shot(page, phone, 'commands');
  await page.click('#tabs button[data-tab=boards]');
}

// A preview's page drawn by the board's renderer: a picture of the board's size, whose caption
// and live region say which page of how many.
async function previewShows(page, img, caption, where, label, what) {
  await waitFor(page, ([i, c, l]) => {
    const el = document.getElementById(i);
    return !el.closest('figure').hidden && el.complete && el.naturalWidth === 640 && el.naturalHeight === 480 &&
      document.getElementById(c).textContent === l;
  }, [img, caption, label], what + ': ' + label, 15);
  check((await text(page, '#' + where)).includes(label), what + ': the live region says ' + label + ': ' + await text(page, '#' + where));
}
// How much of a picture is in one of the board's colours (r, g, b), from 0 to 1.
const shareOfColour = (page, img, rgb) => page.evaluate(([i, [r, g, b]]) => {
  const el = document.getElementById(i);
  const canvas = document.createElement('canvas');
  canvas.width = el.naturalWidth;
  canvas.height = el.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(el, 0, 0);
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let n = 0;
  for (let k = 0; k < data.length; k += 4) if (data[k] === r && data[k + 1] === g && data[k + 2] === b) n++;
  return n / (data.length / 4);
}, [img, rgb]);

// The emergency dialog's preview as one types: the board's own pictures of every page, drawn
// with the look of the group's first board; refusals worded in the dialog's live region.
async function emergencyPreviewed(page, words) {
  const asked = [];
  const listen = (request) => { if (request.url().includes('/api/alert/preview?')) asked.push(request.url()); };
  page.on('request', listen);
  await page.fill('#emergency-text', 'Tin khẩn dài để xem mọi trang. '.repeat(12));
  await previewShows(page, 'emergency-picture', 'emergency-page', 'emergency-message', 'Trang 1 / 2', 'the long alert previewed');
  check(asked.length > 0 && asked.every((u) => u.endsWith('?board=b3')), 'the alert is drawn with the look of tang2\'s board b3: ' + asked);
  // b3 stands its text on its settings' blue (colour 1), which the renderer's defaults do not.
  check(await shareOfColour(page, 'emergency-picture', [0, 0, 170]) > 0.2, 'the preview has the board\'s own background');
  await page.click('#emergency-after');
  await previewShows(page, 'emergency-picture', 'emergency-page', 'emergency-message', 'Trang 2 / 2', 'the second page of the alert');
  check(await page.isDisabled('#emergency-after') && !(await page.isDisabled('#emergency-before')), 'the last page turns back only');
  // Refusals, the page's own and the console's, in words.
  await page.fill('#emergency-text', '  ');
  await waitFor(page, () => /Hãy viết nội dung tin khẩn trước/.test(document.getElementById('emergency-message').textContent) &&
    document.getElementById('emergency-preview').hidden, null, 'an empty alert is refused in words');
  await page.fill('#emergency-text', 'Q'.repeat(5000));
  await waitFor(page, () => /Chữ dài quá 4096 byte/.test(document.getElementById('emergency-message').textContent) &&
    document.getElementById('emergency-message').classList.contains('bad'), null, 'a long alert is refused in words');
  // The switch is behind the modal dialog: the page's own switch, as its button calls it.
  await page.evaluate(() => switchLanguage());
  await waitFor(page, () => /Text longer than 4096 bytes/.test(document.getElementById('emergency-message').textContent), null,
    'the refusal in English');
  await page.evaluate(() => switchLanguage());
  await page.fill('#emergency-text', words);
  await previewShows(page, 'emergency-picture', 'emergency-page', 'emergency-message', 'Trang 1 / 1', 'the alert previewed');
  page.off('request', listen);
}

// The emergency message in two clicks, to tang2 only, and its end.
async function emergencyToAGroup(page, phone, words) {
  await page.selectOption('#filter-group', 'tang2');
  await page.click('#emergency-open');
  check((await page.inputValue('#emergency-group')) === 'tang2', 'the group of the filter is chosen');
  await emergencyPreviewed(page, words);
  await screenIsSound(page, 'emergency', phone);
  await shot(page, phone, 'emergency');
  await page.click('#emergency-send');
  const list = await waitForBoards(page, (l) => byId(l, 'b3').news === 'KHAN CAP', 'b3 shows the alert', 30);
  check(byId(list, 'b1').news !== 'KHAN CAP' && byId(list, 'b2').news !== 'KHAN CAP', 'the other group goes on: ' + JSON.stringify(list.map((b) => [b.id, b.news])));
  await waitFor(page, () => /b3: đã làm/.test(document.getElementById('emergency-replies').innerText), null, 'b3\'s answer in the dialog');
  await page.click('#emergency-end');
  await waitForBoards(page, (l) => byId(l, 'b3').news !== 'KHAN CAP', 'the alert ends on b3', 30);
  await page.click('#emergency-close');
  await page.selectOption('#filter-group', '');
}

// Proof of play by board, as the console's store sums what the boards sent: the table holds the
// API's rows; the group's filter narrows them to its boards; the CSV export holds the same.
async function reportsByBoard(page, phone) {
  await page.click('#tabs button[data-tab=reports]');
  await page.selectOption('#report-by', 'board');
  const rowsShown = () => page.evaluate(() => [...document.querySelectorAll('#report-body tr')]
    .map((r) => [...r.cells].map((c) => c.textContent)));
  await page.selectOption('#report-group', 'tang1');
  await page.click('#report-show');
  await waitFor(page, () => document.querySelectorAll('#report-body tr').length > 0, null, 'the report of tang1');
  const tang1 = (await rowsShown()).map((r) => r[0]);
  check(JSON.stringify(tang1) === '["b1","b2"]', 'the report of tang1 holds its boards: ' + JSON.stringify(tang1));
  await page.selectOption('#report-group', '');
  await page.click('#report-show');
  await waitFor(page, () => document.querySelectorAll('#report-body tr').length >= 3, null, 'the report of every board');
  // The boards go on turning pages: what the table shows lies between two answers of the API.
  const before = await page.evaluate(async () => (await fetch('/api/plays?by=board')).json());
  await page.evaluate(() => { document.getElementById('report-body').textContent = ''; });
  await page.click('#report-show');
  await waitFor(page, () => document.querySelectorAll('#report-body tr').length >= 3, null, 'the report again');
  const shown = await rowsShown();
  const after = await page.evaluate(async () => (await fetch('/api/plays?by=board')).json());
  for (const id of ['b1', 'b2', 'b3']) {
    const low = (before.find((r) => r.board === id) || {}).pages || 0;
    const high = (after.find((r) => r.board === id) || {}).pages || 0;
    const seen = Number((shown.find((r) => r[0] === id) || [])[1]);
    check(seen >= low && seen <= high && seen > 0, 'the report shows ' + id + '\'s pages (' + low + ' to ' + high + '): ' + seen);
  }
  const csv = await page.evaluate(async () => (await fetch(document.getElementById('report-csv').href)).text());
  check(/^board,pages,shown_ms\r\n/.test(csv) && ['b1', 'b2', 'b3'].every((id) => new RegExp('\r\n' + id + ',[1-9]\\d*,\\d+\r\n').test(csv)),
    'the CSV export holds every board\'s row: ' + JSON.stringify(csv));
  await screenIsSound(page, 'reports', phone);
  await shot(page, phone, 'reports');
  await page.click('#tabs button[data-tab=boards]');
}

// The content of the group tang1: a news file opened, edited and saved in the draft, then
// published: the folder the boards pull is then the new release, holding the edit.
async function contentEditedAndPublished(page, phone) {
  await page.click('#tabs button[data-tab=content]');
  await waitFor(page, () => [...document.querySelectorAll('#content-body tr')].some((r) => /THOITIET\.TXT/.test(r.innerText)),
    null, 'the files of tang1');
  await screenIsSound(page, 'content', phone);
  await page.click('#content-body button[aria-label$="THOITIET.TXT"]');
  await waitFor(page, () => document.getElementById('content-text').value.length > 0, null, 'the news file in the editor');
  const mark = phone ? 'EDIT-PHONE' : 'EDIT-DESKTOP';
  const line = 'Tin sửa từ bàn điều khiển ' + mark;
  await page.fill('#content-text', line + '\n\u241a\nTrang hai\n');
  await page.click('#content-preview');
  await previewShows(page, 'content-picture', 'content-page', 'content-edit-message', 'THOITIET.TXT: trang 1 / 2', 'the draft previewed');
  await page.click('#content-after');
  await previewShows(page, 'content-picture', 'content-page', 'content-edit-message', 'THOITIET.TXT: trang 2 / 2', 'the draft\'s second page');
  check(/^2 trang/.test(await text(page, '#content-pages')), 'the board\'s count of pages: ' + await text(page, '#content-pages'));
  await screenIsSound(page, 'content previewed', phone);
  await shot(page, phone, 'content-preview');
  await page.click('#content-save');
  await waitFor(page, () => /Đã lưu THOITIET\.TXT/.test(document.getElementById('content-edit-message').innerText), null, 'saved');
  check(!readFileSync(scratch + '/content/tang1/THOITIET.TXT', 'latin1').includes(mark), 'nothing reaches the boards\' folder before the publish');
  await page.click('#content-publish');
  await page.click('#confirm-yes');
  await waitFor(page, () => /Đã phát hành .* cho 2 bảng tin/.test(document.getElementById('content-message').innerText), null,
    'the publish for the two boards of tang1');
  const published = readFileSync(scratch + '/content/tang1/THOITIET.TXT', 'latin1');
  check(published.startsWith('Tin s') && published.includes(mark) && published.includes('\x1a'), 'the release holds the edit, in the board\'s code page, with its page end: ' + JSON.stringify(published.slice(0, 40)));
  await shot(page, phone, 'content');
  await page.click('#tabs button[data-tab=boards]');
}

// The board console's editors on the content of tang1: its programme reordered (by touch on the
// phone, by the keyboard on the desktop) and saved, a schedule with a bad rule refused on its
// line and a good one saved, a settings file saved from the swatches; after the publish the
// release the boards pull holds all three, in the board's formats.
async function contentEditorsPublished(page, phone) {
  await page.click('#tabs button[data-tab=content]');
  const entries = () => page.evaluate(() => [...document.querySelectorAll('#prog-list .entry')].map((e) => e.textContent));
  await waitFor(page, () => document.querySelectorAll('#prog-list .entry').length >= 2, null, 'the programme of tang1 in its editor');
  const before = await entries();
  const down = page.locator('#prog-list li').first().locator('button.down');
  if (phone) await down.tap();
  else { await down.focus(); await page.keyboard.press('Enter'); }
  const order = [before[1], before[0], ...before.slice(2)];
  check(JSON.stringify(await entries()) === JSON.stringify(order), 'the first file moved down: ' + JSON.stringify(await entries()));
  if (!phone) {
    check(await page.evaluate(() => document.activeElement.classList.contains('down') &&
      document.activeElement.closest('li') === document.querySelectorAll('#prog-list li')[1]), 'the keyboard stays on the button that moved the file');
  }
  await page.click('#prog-save');
  await waitFor(page, () => /Đã lưu DEMO\.CT/.test(document.getElementById('prog-message').innerText), null, 'the programme saved');

  const bad = 'T2-T6 07:00-11:00 DEMO.CT\nFunday 12:00-13:00 DEMO.CT\ndefault DEMO.CT\n';
  await page.fill('#schedule-text', bad);
  await waitFor(page, () => /^Dòng 2: lịch sai: 'Funday' is no day/.test(document.getElementById('schedule-message').innerText), null,
    'the bad line found as one types');
  check(await page.evaluate(() => document.getElementById('schedule-text').getAttribute('aria-invalid')) === 'true', 'the refused text marked invalid');
  await page.click('#schedule-save');
  await waitFor(page, () => /^Không lưu được: Dòng 2: .*«Funday 12:00-13:00 DEMO\.CT»$/.test(document.getElementById('schedule-message').innerText),
    null, 'the refusal of the save on its line');
  const good = (phone ? 'T7,CN 22:00-06:00 -\n' : 'T7,CN 21:00-06:00 -\n') + 'T2-T6 07:00-11:00 DEMO.CT\ndefault DEMO.CT\n';
  await page.fill('#schedule-text', good);
  await waitFor(page, () => /Lịch đúng cú pháp/.test(document.getElementById('schedule-message').innerText), null, 'a good schedule as one types');
  const monMorning = await page.evaluate(() => document.querySelector('#week-body').rows[8].cells[1].textContent);
  check(monMorning === 'DEMO', 'the week beside the text: ' + monMorning);
  await page.click('#schedule-save');
  await waitFor(page, () => /Đã lưu/.test(document.getElementById('schedule-message').innerText), null, 'the schedule saved');

  const look = phone ? { size: '5', delay: '2.5', fg: 15, bg: 4 } : { size: '6', delay: '3.5', fg: 14, bg: 1 };
  await page.fill('#set-name', 'TANG1.DC');
  await page.fill('#set-size', look.size);
  await page.fill('#set-delay', look.delay);
  await page.check('#set-fg input[value="' + look.fg + '"]');
  await page.check('#set-bg input[value="' + look.bg + '"]');
  const sample = await page.evaluate(() => document.getElementById('set-sample').className);
  check(sample === 'sample fg' + look.fg + ' bg' + look.bg + ' size' + look.size, 'the sample in the chosen look: ' + sample);
  await page.click('#set-save');
  await waitFor(page, () => /Đã lưu TANG1\.DC/.test(document.getElementById('set-message').innerText), null, 'the settings saved');
  await screenIsSound(page, 'content editors', phone);
  await shot(page, phone, 'content-editors');

  const said = await text(page, '#content-message');
  await page.click('#content-publish');
  await page.click('#confirm-yes');
  await waitFor(page, (was) => { const now = document.getElementById('content-message').innerText; return now !== was && /Đã phát hành/.test(now); },
    said, 'the publish of the edited programme, schedule and settings');
  const release = scratch + '/content/tang1/';
  const programme = readFileSync(release + 'DEMO.CT', 'latin1');
  check(programme.split(/\r?\n/).filter((l) => l).join(',') === order.join(','), 'the release holds the new order: ' + JSON.stringify(programme));
  const schedule = readFileSync(release + 'SCHEDULE.TXT', 'latin1').replace(/\r\n/g, '\n');
  check(schedule === good, 'the release holds the saved schedule: ' + JSON.stringify(schedule));
  const settings = [...readFileSync(release + 'TANG1.DC')];
  const delay = Math.round(Number(look.delay) * 10);
  check(JSON.stringify(settings) === JSON.stringify([Number(look.size), 0, delay, 0, look.fg, look.bg]), 'the release holds the settings: ' + JSON.stringify(settings));
  await page.click('#tabs button[data-tab=boards]');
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
  await shot(page, false, 'broker-gone');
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
  if (phone) await everyCodeWorded(page);
  await gridShowsTheBoards(page, phone);
  await markupStaysText(page);
  await pictureOnDemand(page, phone);
  await groupCommandAnswered(page, phone);
  await emergencyToAGroup(page, phone, 'KHẨN: mất điện tầng ' + (phone ? '2' : '1'));
  await contentEditedAndPublished(page, phone);
  await contentEditorsPublished(page, phone);
  await reportsByBoard(page, phone);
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
    countFailure();
  }
}
await browser.close();
if (!failed()) console.log('fleet browser: all passed');
process.exit(failed() ? 1 : 0);
