// The web console in a real browser: Debian's chromium under playwright-core, against the real
// board (kovane headless on the real clock, the demo programme DEMO.CT, a schedule, an alert
// file, operator "op" / "operator-pw", viewer "viewer" / "viewer-pw"). Each operator flow runs
// on a desktop (1280×800) and on a phone (390×844), asserting what the operator sees, with
// axe-core on every screen.
// Usage: node console.test.mjs URL BOARD_PID BUILD_DIR [SCREENSHOT_PREFIX]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as harness from './harness.mjs';
import { check, countFailure, failed } from './harness.mjs';

const [url, boardPid, build, shots] = process.argv.slice(2);
const browser = await harness.launchBrowser();
const VIETNAMESE = /[ăâđêôơưạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ]/i;

const waitFor = (page, fn, arg, what, seconds = 15) => harness.waitFor(page, fn, arg, what, seconds);
// The board's status record as the page's own session reads it.
const status = (page) => page.evaluate(async () => (await fetch('/api/status')).json());
async function waitForStatus(page, test, what, seconds = 15) {
  for (let i = 0; i < seconds * 10; i++) {
    const s = await status(page);
    if (test(s)) return s;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what + ': ' + JSON.stringify(await status(page)));
}
const text = (page, selector) => page.evaluate((s) => document.querySelector(s).innerText, selector);
// Waits until what the operator reads at selector holds the words (a string or a pattern).
async function waitForText(page, selector, words, what, seconds = 15) {
  for (let i = 0; i < seconds * 10; i++) {
    const seen = await text(page, selector);
    if (typeof words === 'string' ? seen.includes(words) : words.test(seen)) return seen;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what + ': "' + await text(page, selector) + '"');
}
const api = (page, method, path, body) => page.evaluate(async ([m, p, b]) => {
  const r = await api(m, p, b, typeof b === 'string' ? 'text/plain; charset=utf-8' : undefined);
  return { status: r.status, body: await r.text() };
}, [method, path, body]);

// Every screen as a picture, to look at by eye: KOVANE_WEB_SHOTS=FOLDER.
const screenIsSound = (page, name, phone) => harness.screenIsSound(page, name, phone, {
  controls: 'button, input, select, .button, label.swatch',
  skipTypes: ['radio', 'checkbox', 'file'],
  shotsDir: process.env.KOVANE_WEB_SHOTS,
});

async function openTab(page, tab) {
  await page.click('#tabs button[data-tab=' + tab + ']');
  await page.waitForSelector('#' + tab + ':not([hidden])');
}

async function logIn(page, name, password) {
  await page.fill('#login-name', name);
  await page.fill('#login-password', password);
  await page.click('#login button[type=submit]');
  // As long as the page's other waits: the board's memory-hard password check, and chromium
  // itself, slow down many times over on a loaded machine.
  await page.waitForSelector('#console:not([hidden])', { timeout: 30000 });
}

// A log-in refused again and again: the wait shows as a countdown and the button waits too.
async function refusedLogInCounts(page, phone) {
  for (let i = 0; i < 8; i++) {
    await page.fill('#login-name', 'ghost');
    await page.fill('#login-password', 'wrong');
    if (await page.isDisabled('#login button[type=submit]')) break;
    await page.click('#login button[type=submit]');
    await waitFor(page, () => document.getElementById('login-message').textContent.includes('Sai') ||
      document.getElementById('login-message').textContent.includes('Wrong'), null, 'a refusal');
    if (/thử lại sau/.test(await text(page, '#login-message'))) break;
  }
  const first = await waitForText(page, '#login-message', /thử lại sau (\d+) giây/, 'the wait of a refused log-in');
  check(await page.isDisabled('#login button[type=submit]'), 'the log-in button waits out the wait');
  const n = Number(/(\d+) giây/.exec(first)[1]);
  await waitForText(page, '#login-message', new RegExp('thử lại sau ' + (n - 1) + ' giây'), 'the countdown runs');
  await screenIsSound(page, 'log-in', phone);
  await waitFor(page, () => !document.querySelector('#login button[type=submit]').disabled, null, 'the wait ends', 15);
}

async function boardAtAGlance(page, phone) {
  await waitForStatus(page, (s) => s.mode === 'running' && s.picture_frame > 0, 'the board runs');
  await waitForText(page, '#mode', 'Chế độ: đang chạy', 'the mode in words');
  const shown = await text(page, '#status');
  check(/Đang phát\s+DEMO\.CT/.test(shown), 'the programme at a glance: ' + shown);
  check(/Còn lại\s+[\d,]+ giây/.test(shown), 'the countdown in seconds: ' + shown);
  check(/Luật lịch\s+mặc định \(dòng 1\): DEMO\.CT/.test(shown), 'the schedule rule in words: ' + shown);
  check(/Hình lúc\s+\d{4}-\d\d-\d\d \d\d:\d\d:\d\d/.test(shown), 'the time of the picture: ' + shown);
  const width = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
  check(width <= await page.evaluate(() => window.innerWidth), 'the picture fits the width: ' + width);
  await screenIsSound(page, 'board', phone);
  await page.click('#stop');
  await waitForText(page, '#controls-message', 'Đã gửi: Ngưng', 'stop answered by the buttons');
  await waitForText(page, '#mode', 'ở menu', 'stopped at the menu');
  await page.click('#stop');
  await waitForText(page, '#controls-message', 'Không làm được: Không làm được lúc bảng tin ở menu', 'a stop at the menu refused in words');
  await page.click('#start');
  await waitForText(page, '#controls-message', 'Đã gửi: Chạy', 'start answered');
  await waitForText(page, '#mode', 'đang chạy', 'running again');
  const before = await status(page);
  await page.click('#next');
  await waitForText(page, '#controls-message', 'Đã gửi: Trang sau', 'next answered');
  await waitForStatus(page, (s) => s.pages_shown > before.pages_shown, 'the next page');
}

async function newsWithPageEnds(page, phone, name) {
  await openTab(page, 'news');
  await page.fill('#news-name', 'KHONGCO.TXT');
  await page.click('#news-load');
  await waitForText(page, '#news-message', 'Không làm được: Không có tệp KHONGCO.TXT', 'a missing file said next to the editor');
  await page.fill('#news-name', name);
  await page.fill('#news-text', 'Trang một của bản tin');
  await page.click('#news-page-end');
  await page.keyboard.type('Trang hai');
  check((await page.inputValue('#news-text')) === 'Trang một của bản tin␚Trang hai', 'the page end shows as a mark: ' + await page.inputValue('#news-text'));
  await waitForText(page, '#news-pages', /^2 trang; cả tệp đứng khoảng [\d,]+ giây$/, 'the count of pages and how long they stand');
  await page.click('#news-preview');
  await waitForText(page, '#preview-page', name + ': trang 1 / 2', 'the preview of the first page, by the file\'s name');
  check((await page.getAttribute('#preview', 'alt')).endsWith(name + ': trang 1 / 2'), 'the picture says which page of which file');
  await waitFor(page, () => document.getElementById('preview').naturalWidth === 640, null, 'the preview shows');
  await page.click('#preview-after');
  await waitForText(page, '#news-message', name + ': trang 2 / 2', 'the preview of the second page');
  const boxes = await page.evaluate(() => ['preview', 'news-save', 'news-text'].map((id) => document.getElementById(id).getBoundingClientRect()));
  check(boxes[0].right <= await page.evaluate(() => window.innerWidth) + 0.5, 'the preview fits the width');
  await screenIsSound(page, 'news', phone);
  await page.click('#news-save');
  await waitForText(page, '#news-message', 'Đã lưu ' + name, 'saved, said next to the editor');
  const saved = (await api(page, 'GET', '/api/news/' + name)).body;
  check(saved === 'Trang một của bản tin\u001aTrang hai\u001a', 'saved with its page ends and one at the end: ' + JSON.stringify(saved));
  check(await page.evaluate(() => { const r = document.getElementById('news-message').getBoundingClientRect(); return r.top >= 0 && r.bottom <= window.innerHeight; }),
    'the answer of Save stands in view');
  // A character the code page has no place for: refused with its character and place.
  await page.fill('#news-text', 'Giá 5 €');
  await page.click('#news-save');
  await waitForText(page, '#news-message', /Không lưu được: Dòng 1, cột 7: ký tự U\+20AC «€» không có trong bảng mã/, 'an unwritable character in words');
  // A file that flows into the next: no page end added.
  await page.fill('#news-text', 'Dòng chảy');
  await page.check('#news-flow');
  await page.click('#news-save');
  await waitForText(page, '#news-message', 'Đã lưu ' + name, 'saved to flow');
  check((await api(page, 'GET', '/api/news/' + name)).body === 'Dòng chảy', 'a flowing file is saved without a page end');
  await page.uncheck('#news-flow');
}

async function programmeReordered(page, phone) {
  await api(page, 'PUT', '/api/programmes/THU.CT', ['KINHTE.TXT', 'VANHOA.TXT', 'NOPE.TXT']);
  await openTab(page, 'programme');
  await page.evaluate(() => loadFiles());
  await waitFor(page, () => [...document.querySelectorAll('#prog-name option')].some((o) => o.value === 'THU.CT'), null, 'the programme is offered');
  await page.selectOption('#prog-name', 'THU.CT');
  await waitForText(page, '#prog-list', 'NOPE.TXT', 'the programme opens');
  check(/NOPE\.TXT\s*⚠ không có tệp này/.test(await text(page, '#prog-list')), 'a missing file is marked: ' + await text(page, '#prog-list'));
  // By keyboard: VANHOA.TXT up, and the keyboard stays on it.
  await page.focus('#prog-list li:nth-child(2) button.up');
  await page.keyboard.press('Enter');
  await waitForText(page, '#prog-message', 'VANHOA.TXT: vị trí 1', 'the move said');
  check(await page.evaluate(() => document.activeElement.closest('li').querySelector('.entry').textContent) === 'VANHOA.TXT', 'the keyboard follows the moved file');
  // By touch: the missing file removed, one from the library added.
  await page.click('#prog-list li:nth-child(3) button:has-text("Bỏ")');
  await waitForText(page, '#prog-message', 'Đã bỏ NOPE.TXT', 'the removal said');
  await page.selectOption('#prog-add-name', 'THOITIET.TXT');
  await page.click('#prog-add');
  await screenIsSound(page, 'programme', phone);
  await page.click('#prog-save');
  await waitForText(page, '#prog-message', 'Đã lưu THU.CT', 'the programme saved');
  const saved = JSON.parse((await api(page, 'GET', '/api/programmes/THU.CT')).body);
  check(JSON.stringify(saved) === '["VANHOA.TXT","KINHTE.TXT","THOITIET.TXT"]', 'the programme in its new order: ' + JSON.stringify(saved));
}

async function scheduleRefusedOnItsLine(page, phone) {
  await openTab(page, 'schedule');
  const before = (await api(page, 'GET', '/api/schedule')).body;
  await page.fill('#schedule-text', 'T2-T6 07:00-11:00 DEMO.CT\nFunday 12:00-13:00 DEMO.CT\ndefault DEMO.CT\n');
  await waitForText(page, '#schedule-message', "Dòng 2: lịch sai: 'Funday' is no day", 'the bad line found as one types');
  // Read by the board's own reader: its limits too, and the week goes while the text is refused.
  await page.fill('#schedule-text', 'T2 08:00-09:00 ' + 'A'.repeat(300) + '.CT\n');
  await waitForText(page, '#schedule-message', /^Dòng 1: lịch sai: the programme name 'A+\.CT' is longer than 255 bytes/, 'a limit of the board\'s reader as one types');
  check(await page.evaluate(() => document.querySelector('#week-body').rows.length) === 0, 'no week drawn from a refused text');
  await page.fill('#schedule-text', 'T2-T6 07:00-11:00 DEMO.CT\nFunday 12:00-13:00 DEMO.CT\ndefault DEMO.CT\n');
  await waitForText(page, '#schedule-message', "Dòng 2: lịch sai: 'Funday' is no day", 'the bad line again');
  await page.click('#schedule-save');
  await waitForText(page, '#schedule-message', /^Không lưu được: Dòng 2: lịch sai: 'Funday' is no day.*«Funday 12:00-13:00 DEMO\.CT»$/, 'the refusal on its line');
  check((await api(page, 'GET', '/api/schedule')).body === before, 'a refused schedule leaves the file as it was');
  // The week beside the text: a dark weekend night, the programme by day.
  await page.fill('#schedule-text', 'T7,CN 22:00-06:00 -\nT2-T6 07:00-11:00 DEMO.CT\ndefault DEMO.CT\n');
  await waitForText(page, '#schedule-message', 'Lịch đúng cú pháp', 'a good schedule as one types');
  const cells = await page.evaluate(() => {
    const at = (hour, column) => document.querySelector('#week-body').rows[hour].cells[column].textContent;
    return { satNight: at(23, 6), sunEarly: at(3, 7), monEarly: at(3, 1), monMorning: at(8, 1) };
  });
  check(cells.satNight === '—' && cells.sunEarly === '—' && cells.monEarly === '—', 'the dark nights of the weekend: ' + JSON.stringify(cells));
  check(cells.monMorning === 'DEMO', 'the programme on a weekday morning: ' + JSON.stringify(cells));
  await screenIsSound(page, 'schedule', phone);
  // A dark half hour two days ahead (nothing that holds now): the board's screen tells when.
  const days = ['CN', 'T2', 'T3', 'T4', 'T5', 'T6', 'T7'];
  const later = days[(new Date().getDay() + 2) % 7];
  await page.fill('#schedule-text', later + ' 03:00-03:30 -\n' + before);
  await page.click('#schedule-save');
  await waitForText(page, '#schedule-message', 'Đã lưu Lịch', 'the schedule saved');
  await openTab(page, 'board');
  await waitForText(page, '#status', new RegExp('Đổi tiếp theo\\s+' + later + ' 03:00 → màn hình tắt'), 'the next change at a glance');
  await openTab(page, 'schedule');
  await page.fill('#schedule-text', before);
  await page.click('#schedule-save');
  await waitForText(page, '#schedule-message', 'Đã lưu Lịch', 'the schedule saved as it was');
}

async function settingsAsSwatches(page, phone) {
  await openTab(page, 'settings');
  await page.fill('#set-name', 'DEMO.DC');
  await page.click('#set-load');
  await waitForText(page, '#set-message', 'Đã mở DEMO.DC', 'the settings open');
  await page.fill('#set-size', '2');
  await page.fill('#set-delay', '5.5');
  await page.click('#set-fg label.c14');
  await page.click('#set-bg label.c1');
  await waitForText(page, '#set-sample', 'cỡ 2, 5,5 giây mỗi trang, chữ vàng trên nền xanh dương', 'the sample in words');
  await screenIsSound(page, 'settings', phone);
  await page.click('#set-save');
  await waitForText(page, '#set-message', 'Đã lưu DEMO.DC', 'the settings saved');
  const saved = JSON.parse((await api(page, 'GET', '/api/settings/DEMO.DC')).body);
  check(saved.magnification === 2 && saved.delay === 55 && saved.text_colour === 14 && saved.background_colour === 1,
    'the settings file holds what was chosen: ' + JSON.stringify(saved));
}

async function alertShownAndEnded(page, phone) {
  await openTab(page, 'alert');
  await page.fill('#alert-text', 'Tin khẩn: hội trường đóng cửa lúc 14 giờ');
  await page.click('#alert-preview');
  await waitFor(page, () => document.getElementById('alert-picture').naturalWidth === 640, null, 'the alert previewed');
  await screenIsSound(page, 'alert', phone);
  await page.click('#alert-show');
  await waitForText(page, '#alert-message', 'Đã đặt tin khẩn', 'the alert set, said');
  await waitForStatus(page, (s) => s.news === 'KHAN CAP', 'the alert on the board', 20);
  await openTab(page, 'board');
  await waitForText(page, '#mode', 'Chế độ: tin khẩn', 'the mode says the alert');
  await openTab(page, 'alert');
  await page.click('#alert-end');
  await waitForText(page, '#alert-message', 'Đã kết thúc tin khẩn', 'the alert ended, said');
  await waitForStatus(page, (s) => s.news !== 'KHAN CAP' && s.mode === 'running', 'the programme goes on', 20);
}

async function libraryUploadAndDelete(page, phone, tag) {
  await openTab(page, 'library');
  const utf8 = Buffer.from('Tin tải lên bằng UTF-8\u001a');
  const codePage = Buffer.from([0x54, 0x69, 0x6e, 0x20, 0x40, 0x80, 0x20, 0x1a]);  // "Tin đá" in the code page
  await page.setInputFiles('#upload', [
    { name: 'UP' + tag + 'A.TXT', mimeType: 'text/plain', buffer: utf8 },
    { name: 'UP' + tag + 'B.TXT', mimeType: 'text/plain', buffer: codePage },
    { name: 'bad name.txt', mimeType: 'text/plain', buffer: utf8 },
  ]);
  const said = await waitForText(page, '#library-message', 'Đã tải lên UP' + tag + 'A.TXT (UTF-8), UP' + tag + 'B.TXT (bảng mã của bảng tin)', 'the upload said');
  check(said.includes('bad name.txt: tên chỉ gồm'), 'a bad name refused in words: ' + said);
  check((await api(page, 'GET', '/api/news/UP' + tag + 'B.TXT')).body === 'Tin đá \u001a', 'a code-page file kept its letters');
  // Dropped on the drop zone.
  await page.evaluate((name) => {
    const data = new DataTransfer();
    data.items.add(new File(['Tin thả vào'], name, { type: 'text/plain' }));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, 'UP' + tag + 'C.TXT');
  await waitForText(page, '#library-message', 'Đã tải lên UP' + tag + 'C.TXT', 'a dropped file uploaded');
  await waitForText(page, '#files-body', /KINHTE\.TXT[\s\S]*DEMO\.CT/, 'the programmes that use a file');
  await waitForText(page, '#files-body', 'Tin tải lên bằng UTF-8', 'the first words of a file');
  await screenIsSound(page, 'library', phone);
  // Delete asks first; "Thôi" keeps the file.
  const name = 'UP' + tag + 'A.TXT';
  await page.click('button[aria-label="Xoá ' + name + '"]');
  await waitForText(page, '#confirm', 'Xoá hẳn tệp ' + name + '?', 'the question before a delete');
  await page.click('#confirm-no');
  await waitForText(page, '#library-message', 'Không xoá ' + name, 'kept, said');
  check((await api(page, 'GET', '/api/news/' + name)).status === 200, 'a file kept is still there');
  await page.click('button[aria-label="Xoá ' + name + '"]');
  await page.click('#confirm-yes');
  await waitForText(page, '#library-message', 'Đã xoá ' + name, 'deleted, said');
  check((await api(page, 'GET', '/api/news/' + name)).status === 404, 'a deleted file is gone');
}

// The fixture's day of 1,200 entries (web_browser.sh): paged through to its last entry on the
// board, and exported whole.
async function journalDayPagedToItsEnd(page) {
  await page.fill('#journal-file', '');
  await page.fill('#journal-day', '2026-03-02');
  await page.click('#journal-load');
  await waitForText(page, '#journal-message', 'Dòng 1–25 trong 1200', 'a day of 1,200 entries');
  await waitForText(page, '#journal-page', 'Trang 1 / 48', 'its pages');
  const first = await page.evaluate(() => document.querySelector('#journal-body tr').cells[0].textContent);
  check(first === '2026-03-02 00:19:59', 'the newest entry of the day first: ' + first);
  for (let i = 1; i < 48; i++) {
    await page.click('#journal-after');
    await waitForText(page, '#journal-page', 'Trang ' + (i + 1) + ' / 48', 'page ' + (i + 1));
  }
  await waitForText(page, '#journal-message', 'Dòng 1176–1200 trong 1200', 'the last page of the day');
  const last = await page.evaluate(() => [...document.querySelectorAll('#journal-body tr')].map((r) => r.cells[0].textContent).pop());
  check(last === '2026-03-02 00:00:00', 'the oldest entry of the day last: ' + last);
  check(await page.isDisabled('#journal-after'), 'no page after the last');
  await page.fill('#journal-file', 'thoit');
  await waitForText(page, '#journal-message', 'Dòng 1–25 trong 600', 'the day filtered by file on the board');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#journal-csv')]);
  const csv = readFileSync(await download.path(), 'utf8');
  const lines = csv.split('\r\n').filter((l) => l);
  check(lines.length === 601 && lines.slice(1).every((l) => l.includes('"THOITIET.TXT"')), 'the CSV holds the whole filter: ' + lines.length + ' lines');
  check(lines[1] === '"2026-03-02 00:19:59","DEMO.CT","THOITIET.TXT","1200","3.6","Tin cũ 1199"', 'a CSV line of the day: ' + lines[1]);
  await page.fill('#journal-file', '');
  await page.fill('#journal-day', '');
}

async function journalFilteredAndExported(page, phone) {
  await openTab(page, 'journal');
  await waitForText(page, '#journal-message', /Dòng 1–\d+ trong \d+/, 'the journal shows');
  const file = await page.evaluate(() => document.querySelector('#journal-body tr').cells[2].textContent);
  await page.fill('#journal-file', file.slice(0, 5).toLowerCase());
  // The board filters: the table is the answer once every row is of the file.
  await waitFor(page, (f) => { const rows = [...document.querySelectorAll('#journal-body tr')]; return rows.length > 0 && rows.every((r) => r.cells[2].textContent === f); },
    file, 'the filter by file ' + file);
  const rows = await page.evaluate(() => [...document.querySelectorAll('#journal-body tr')].map((r) => [...r.cells].map((c) => c.textContent)));
  check(rows.every((r) => /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(r[0])), 'times written as the library writes them: ' + rows[0][0]);
  check(rows.some((r) => /^[\d,]+$/.test(r[4])), 'how long each page stood: ' + JSON.stringify(rows[0]));
  check(rows.every((r) => r[1] === 'DEMO.CT'), 'the programme by its name: ' + JSON.stringify(rows[0]));
  const today = rows[0][0].slice(0, 10);
  await page.fill('#journal-day', today);
  await page.click('#journal-load');
  await waitForText(page, '#journal-message', /Dòng 1–\d+ trong \d+/, 'the journal of a day');
  await screenIsSound(page, 'journal', phone);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#journal-csv')]);
  const csv = readFileSync(await download.path(), 'utf8');
  check(csv.startsWith('\ufefftime,programme,news,page,shown_s,words\r\n'), 'the CSV header: ' + csv.slice(0, 60));
  check(/\r\n"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d","DEMO\.CT","[^"]+","\d+","\d+\.\d",/.test(csv), 'a CSV line: ' + csv.slice(0, 200));
  await waitForText(page, '#journal-message', 'Đã xuất journal-' + today + '.csv', 'the export said');
  if (!phone) await journalDayPagedToItsEnd(page);
}

// Everything the page says, in English after the switch: nothing Vietnamese left behind.
async function englishLeavesNothingBehind(page) {
  await openTab(page, 'board');
  await page.click('#stop');
  await waitForText(page, '#controls-message', 'Đã gửi: Ngưng', 'stop before the switch');
  await page.click('#lang');
  await waitForText(page, '#controls-message', 'Sent: Stop', 'a said answer in the other language');
  for (const tab of ['board', 'settings', 'programme']) {
    await openTab(page, tab);
    const seen = await page.evaluate(() => document.body.innerText.replace(/Tiếng Việt/g, ''));
    const left = seen.split('\n').filter((l) => /[ăâđêôơưạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ]/i.test(l));
    check(left.length === 0, tab + ' in English leaves Vietnamese behind: ' + left.join(' | '));
  }
  await page.reload();
  await page.waitForSelector('#console:not([hidden])');
  check((await text(page, '#stop')) === 'Stop', 'the choice of English is remembered');
  await page.click('#lang');
  await page.click('#start');
  await waitForText(page, '#mode', 'đang chạy', 'running again after the switch');
}

async function viewerIsNotOfferedWrites(context, phone) {
  const page = await context.newPage();
  await page.goto(url);
  await logIn(page, 'viewer', 'viewer-pw');
  await waitForText(page, '#status', 'DEMO.CT', 'the viewer sees the status');
  await page.waitForTimeout(1500);  // what a red answer after log-in would take to come
  const red = await page.evaluate(() => [...document.querySelectorAll('.said.bad, .bad')].filter((e) => e.offsetParent !== null && e.textContent.trim()).map((e) => e.textContent));
  check(red.length === 0, 'the viewer sees no refusal: ' + red.join('; '));
  const tabs = await page.evaluate(() => [...document.querySelectorAll('#tabs button')].filter((b) => b.offsetParent !== null).map((b) => b.dataset.tab));
  check(JSON.stringify(tabs) === '["board","library","journal"]', 'the viewer is offered what it can do: ' + tabs);
  check(!(await page.isVisible('#stop')), 'no stop button for a viewer');
  check((await text(page, '#who')) === 'viewer (người xem)', 'the role in words: ' + await text(page, '#who'));
  await screenIsSound(page, 'viewer board', phone);
  await openTab(page, 'library');
  check(!(await page.isVisible('#drop')), 'no upload for a viewer');
  await screenIsSound(page, 'viewer library', phone);
  await page.close();
}

// The board stops answering (SIGSTOP) and comes back (SIGCONT).
async function boardGoneAndBack(page, phone) {
  await openTab(page, 'board');
  process.kill(Number(boardPid), 'SIGSTOP');
  try {
    await waitForText(page, '#offline', /^Mất liên lạc với bảng tin\. Hình cuối lúc \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\. Đang thử lại…$/, 'the banner of a lost board', 20);
    check(await page.getAttribute('#offline', 'role') === 'alert', 'the banner is announced');
    await screenIsSound(page, 'board gone', phone);
  } finally {
    process.kill(Number(boardPid), 'SIGCONT');
  }
  await waitFor(page, () => document.getElementById('offline').textContent === '', null, 'the banner goes with the board back', 20);
}

// The page's code page table, held to the board's converter byte by byte.
async function codePageAsTheBoardReadsIt(page) {
  const bytes = Buffer.from([...Array(0xe0).keys()].map((i) => i + 0x20).concat([0x0d, 0x0a, 0x1a, 0x09]));
  const board = execFileSync(join(build, 'kovane-conv'), ['--decode', '--replace', '?'], { input: bytes, stdio: ['pipe', 'pipe', 'ignore'] }).toString();
  const mine = await page.evaluate((b) => decodeCodePage(new Uint8Array(b)), [...bytes]);
  check(mine === board, 'the page reads the code page as the board does');
}

// The page's table of refusal codes: every code worded in both languages from its values, and
// the services' answers taken for their codes.
async function refusalsInBothLanguages(page) {
  const problems = await page.evaluate(() => {
    const values = { line: 3, column: 7, reason: 'why', mode: 'menu', char: 'U+20AC «€»', wait: 9, name: 'X.TXT',
      limit: 4096, field: 'delay', value: 99999, expected: 'news', key: 'F13', byte: '0xFF', allowed: 'GET, PUT',
      page: 4, pages: 3, kept: 3 };
    const out = [];
    for (const code of Object.keys(ERRORS)) {
      const vi = wordsOf({ code, values }, 'vi'), en = wordsOf({ code, values }, 'en');
      if (!vi || !en || vi === en || /undefined|NaN/.test(vi + en)) out.push(code + ': ' + vi + ' / ' + en);
    }
    return out;
  });
  check(problems.length === 0, 'codes worded badly: ' + problems.join('; '));
  // The answers as the services send them; an unknown code shows the English message.
  const cases = [
    [{ error: 'operators_only', message: 'operators only' }, 403, 'operators_only', 'Chỉ người điều hành làm được việc này'],
    [{ error: 'not_now', mode: 'paused', message: 'not possible while the board is paused' }, 409, 'not_now',
      'Không làm được lúc bảng tin tạm dừng'],
    [{ error: 'no_such_file', message: 'no such file' }, 404, 'no_such_file', 'Không có tệp này'],
    [{ error: 'too_many_logins', wait: 7, message: 'too many failed log-ins; try again in 7 s' }, 429, 'too_many_logins',
      'Sai quá nhiều lần; thử lại sau 7 giây'],
    [{ error: 'cannot_encode', line: 2, column: 5, char: 'U+20AC «€»', message: 'line 2, column 5: U+20AC cannot be written in the code page' },
      422, 'cannot_encode', 'Dòng 2, cột 5: ký tự U+20AC «€» không có trong bảng mã của bảng tin'],
    [{ error: 'bad_rule', line: 4, reason: 'y', message: 'board.sched:4: y' }, 422, 'bad_rule', 'Dòng 4: lịch sai: y'],
    [{ error: 'disk_full', message: 'cannot write the file: the disk is full' }, 507, 'disk_full', 'Không ghi được tệp: đĩa đã đầy'],
    [{ error: 'read_only', message: 'cannot write the file: the disk is read-only' }, 500, 'read_only',
      'Không ghi được tệp: đĩa chỉ cho phép đọc'],
    [{ error: 'unknown_key', key: 'F13', message: "unknown key 'F13'" }, 422, 'unknown_key', 'Không có phím "F13"'],
    [{ error: 'missing_file', line: 1, name: 'NOPE.TXT', message: 'line 1: NOPE.TXT: no such file (saved all the same)' }, 200,
      'missing_file', 'Dòng 1: không có tệp NOPE.TXT (vẫn lưu)'],
    [{ error: 'something_new', message: 'something new' }, 500, '', 'something new'],
  ];
  const seen = await page.evaluate((table) => table.map(([answer, status]) => {
    const found = codeOf(answer, new Response(null, { status }));
    return [found.code, wordsOf(found, 'vi')];
  }), cases);
  cases.forEach(([answer, , code, vi], i) => check(seen[i][0] === code && seen[i][1] === vi,
    JSON.stringify(answer) + ' is ' + code + ' "' + vi + '", not ' + JSON.stringify(seen[i])));
}

// A console without a users file (loopback, read-only): nobody logged in, so no log-out.
async function openConsoleOffersNoLogOut(size, phone) {
  const context = await browser.newContext({ viewport: size, locale: 'vi-VN' });
  const page = await context.newPage();
  await page.goto(process.env.KOVANE_OPEN_CONSOLE);
  await page.waitForSelector('#console:not([hidden])', { timeout: 30000 });
  await waitForText(page, '#status', 'DEMO.CT', 'the open console shows the board');
  check(!(await page.isVisible('#logout')), 'an open console offers no log-out');
  check(!(await page.isVisible('#stop')), 'an open console offers no writes');
  await screenIsSound(page, 'open console', phone);
  await context.close();
}

async function asOperator(size, phone, tag) {
  const context = await browser.newContext({ viewport: size, locale: phone ? 'en-GB' : 'vi-VN', acceptDownloads: true, hasTouch: phone, isMobile: phone });
  const page = await context.newPage();
  const policy = [];
  page.on('console', (m) => { if (/Content Security Policy/i.test(m.text())) policy.push(m.text()); });
  await page.goto(url);
  if (phone) {
    // The browser's language is followed until a choice is made.
    check((await text(page, '#login h2')) === 'Log in', 'an English browser gets English: ' + await text(page, '#login h2'));
    await page.click('#lang');
  }
  check(!(await page.isVisible('#logout')), 'no log-out before a log-in');
  await refusedLogInCounts(page, phone);
  await logIn(page, 'op', 'operator-pw');
  await boardAtAGlance(page, phone);
  if (shots) {
    await page.waitForTimeout(800);
    await page.screenshot({ path: shots + (phone ? '-phone.png' : '-desktop.png'), fullPage: phone });
  }
  await newsWithPageEnds(page, phone, 'MOI' + tag + '.TXT');
  await programmeReordered(page, phone);
  await scheduleRefusedOnItsLine(page, phone);
  await settingsAsSwatches(page, phone);
  await alertShownAndEnded(page, phone);
  await libraryUploadAndDelete(page, phone, tag);
  await journalFilteredAndExported(page, phone);
  await englishLeavesNothingBehind(page);
  await viewerIsNotOfferedWrites(await browser.newContext({ viewport: size, locale: 'vi-VN' }), phone);
  await boardGoneAndBack(page, phone);
  if (!phone) await codePageAsTheBoardReadsIt(page);
  if (!phone) await refusalsInBothLanguages(page);
  check(policy.length === 0, 'the page breaks none of its own policy: ' + policy.join('; '));
  await page.click('#logout');
  await page.waitForSelector('#login:not([hidden])', { timeout: 30000 });
  check((await page.evaluate(async () => (await fetch('/api/status')).status)) === 401, 'refused after log-out');
  await context.close();
}

for (const [size, phone, tag] of [[{ width: 1280, height: 800 }, false, 'D'], [{ width: 390, height: 844 }, true, 'P']]) {
  try {
    await asOperator(size, phone, tag);
    if (process.env.KOVANE_OPEN_CONSOLE) await openConsoleOffersNoLogOut(size, phone);
  } catch (e) {
    console.log('FAIL (' + (phone ? 'phone' : 'desktop') + '): ' + e.message);
    countFailure();
  }
}
await browser.close();
if (!failed()) console.log('web browser: all passed');
process.exit(failed() ? 1 : 0);
