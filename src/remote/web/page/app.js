'use strict';
// The board console's page: the board at a glance, its editors, the library and the journal,
// on the shared part (common.js: words, refusal codes, log-in, requests). Every text shown
// comes from TEXTS or from ERRORS, in the language chosen; values from the board are put in
// with textContent only.
const state = {
  status: null, lastPicture: -1, pictureAt: null, failures: 0, pollTimer: null, stream: null, silenceTimer: null,
  files: [], details: {}, prog: [], journal: [], journalPage: 0, preview: null, previewAt: 0,
  alert: null, schedule: null, tab: 'board',
};
const POLL_MS = 1000;
const STATUS_TIMEOUT_MS = 4000;
const STREAM_SILENCE_MS = 12000;
const JOURNAL_PAGE_ROWS = 25;
const MAX_DETAILED_FILES = 300;
// ---------------------------------------------------------------- log-in and screens

function loggedIn(info) {
  state.lastPicture = -1;
  showTab('board');
  startPolling();
  loadFiles();
  if (info.role === 'operator') { loadSchedule(); loadAlert(); }
}
function loggedOut() {
  stopPolling();
  setOffline(false);
}

function showTab(name) {
  state.tab = name;
  document.querySelectorAll('#tabs button').forEach((b) => {
    if (b.dataset.tab === name) b.setAttribute('aria-current', 'page'); else b.removeAttribute('aria-current');
  });
  document.querySelectorAll('.screen').forEach((s) => { s.hidden = s.id !== name; });
  if (name === 'library') loadFiles(true);
  if (name === 'journal') loadJournal();
  if (name === 'schedule') renderWeek();
}

// ---------------------------------------------------------------- the board at a glance

// One request at a time, a second apart, and none while the page is not looked at: a hidden
// page costs the board nothing.
// The board's news reaches the page by one event stream (/api/events): an event for each new
// status, which names the frame of the latest picture. Where the stream cannot be had (a
// browser without EventSource, a board that answers it otherwise) the page asks every second.
// A hidden page holds neither.
function startPolling() {
  stopPolling();
  if (document.hidden || !session.role) return;
  if (typeof EventSource !== 'function') { poll(); return; }
  const stream = eventStream('/api/events', { message: (status) => { silent(); takeStatus(status); } }, (closed) => {
    if (state.stream !== closed) return;
    // Closed for good: the answer was no stream. Else the browser connects again by itself;
    // a second failure in a row is a lost board.
    if (closed.readyState === EventSource.CLOSED) { state.stream = null; poll(); return; }
    if (++state.failures >= 2) setOffline(true);
  });
  state.stream = stream;
  // The board says its status at least every 5 s: a stream silent much longer than that is a
  // board that stopped answering (a connection to a stopped process stays open).
  const silent = () => {
    clearTimeout(state.silenceTimer);
    state.silenceTimer = setTimeout(() => { if (state.stream === stream) setOffline(true); }, STREAM_SILENCE_MS);
  };
  silent();
}
function stopPolling() {
  clearTimeout(state.pollTimer);
  state.pollTimer = null;
  clearTimeout(state.silenceTimer);
  if (state.stream) { state.stream.close(); state.stream = null; }
}
function pollLater() {
  clearTimeout(state.pollTimer);
  if (!document.hidden && session.role && !state.stream) state.pollTimer = setTimeout(poll, POLL_MS);
}

async function poll() {
  let status = null;
  try {
    const response = await api('GET', '/api/status', undefined, undefined, STATUS_TIMEOUT_MS);
    if (response.status === 401) return;
    if (response.ok) status = await response.json();
  } catch (e) {
    status = null;
  }
  if (!session.role || state.stream) return;
  if (!status) {
    // One lost answer is not yet a lost board.
    if (++state.failures >= 2) setOffline(true);
    pollLater();
    return;
  }
  takeStatus(status);
  pollLater();
}

// A status from the board, pushed or asked for: shown, and the picture fetched when it is new.
function takeStatus(status) {
  state.failures = 0;
  setOffline(false);
  const newsChanged = !state.status || state.status.news !== status.news;
  state.status = status;
  if (status.picture_frame !== state.lastPicture) {
    state.lastPicture = status.picture_frame;
    state.pictureAt = new Date();
    $('screen').src = '/api/screen.png?frame=' + state.lastPicture;
  }
  if (newsChanged && session.role === 'operator') loadAlert();
  renderStatus();
}

function setOffline(offline) {
  const banner = $('offline');
  document.body.classList.toggle('offline', offline);
  if (!offline) { if (said.offline) { delete said.offline; banner.textContent = ''; } return; }
  if (said.offline) return;  // said once; a screen reader hears it once
  const at = state.pictureAt ? clockText(state.pictureAt) : '';
  say('offline', () => t('offline', at), true);
}

function renderStatus() {
  const s = state.status;
  if (!s) return;
  const mode = modeOf(s);
  const pill = $('mode');
  pill.textContent = t('mode') + ': ' + modeWords(mode, lang);
  pill.className = 'mode mode-' + (MODES[mode] ? mode || 'starting' : 'other');
  const rows = [
    ['runs', baseName(s.programme) || t('none')],
    ['newsFile', s.news || '—'],
    ['pageOf', s.page ? String(s.page) : '—'],
    ['countdown', typeof s.countdown === 'number' && s.countdown >= 0 ? t('seconds', decimal(s.countdown / 10)) : '—'],
    ['scheduleRule', ruleWords(s.schedule)],
  ];
  const change = nextChange();
  if (change) rows.push(['nextChange', change]);
  if (state.alert !== null) rows.push(['alertNow', state.alert ? firstWords(state.alert, 8) : t('alertOff')]);
  if (s.settings) {
    rows.push(['look', t('looksAs', { size: s.settings.size, seconds: decimal(s.settings.page_time / 10),
      fg: colourName(s.settings.fg), bg: colourName(s.settings.bg) })]);
  }
  if (s.version) rows.push(['version', String(s.version)]);
  if (typeof s.uptime_s === 'number') rows.push(['uptime', durationWords(s.uptime_s)]);
  if (s.problem) rows.push(['problem', String(s.problem)]);
  if (s.folder) rows.push(['folder', String(s.folder)]);
  if (state.pictureAt) rows.push(['pictureAt', clockText(state.pictureAt)]);
  const dl = $('status');
  dl.textContent = '';
  for (const [key, value] of rows) {
    const dt = document.createElement('dt');
    dt.textContent = t(key);
    const dd = document.createElement('dd');
    dd.textContent = value;
    if (key === 'problem') dd.className = 'bad';
    dl.append(dt, dd);
  }
  $('picture-time').textContent = state.pictureAt ? t('pictureAt') + ' ' + clockText(state.pictureAt) : '';
}

async function action(path, label) {
  const response = await api('POST', path);
  if (response.ok) { say('controls-message', () => t('sent', t(label))); return; }
  const found = await refusalOf(response);
  say('controls-message', () => t('notDone', words(found)), true);
}

// The keys as at the board's keyboard: names (Esc, Enter, F1, a letter) and then the text typed.
async function pressKeys(event) {
  event.preventDefault();
  const keys = $('keys').value.split(/\s+/).filter((k) => k !== '');
  const text = $('keys-text').value;
  const response = await api('POST', '/api/keys', { keys, text });
  if (response.ok) {
    const what = keys.concat(text ? ['"' + text + '"'] : []).join(' ');
    say('keys-message', () => t('sent', what));
    $('keys').value = '';
    $('keys-text').value = '';
    return;
  }
  const found = await refusalOf(response);
  say('keys-message', () => t('notDone', words(found)), true);
}

// ---------------------------------------------------------------- news files

function pageTimeTenths() {
  const s = state.status;
  return s && s.settings && typeof s.settings.page_time === 'number' ? s.settings.page_time : 35;
}

function showPageCount() {
  const pages = pagesOf(fromEditor($('news-text').value));
  // A page stands its page time and one tick more (the countdown runs down to 0).
  const seconds = pages.length * (Math.max(pageTimeTenths(), 0) + 1) / 10;
  $('news-pages').textContent = t('pagesInfo', pages.length, decimal(seconds));
}

async function loadNews(name) {
  if (name) $('news-name').value = name;
  const file = $('news-name').value.trim();
  if (!file) { say('news-message', () => t('noName'), true); return; }
  const response = await api('GET', '/api/news/' + encodeURIComponent(file));
  if (!response.ok) {
    const found = await refusalOf(response);
    if (found.code === 'no_such_file') found.values = { ...found.values, name: file };
    say('news-message', () => t('notDone', words(found)), true);
    return;
  }
  $('news-text').value = toEditor(await response.text());
  $('preview-box').hidden = true;
  showPageCount();
  say('news-message', () => t('opened', file));
}

async function saveNews() {
  const name = $('news-name').value.trim();
  if (!name) { say('news-message', () => t('noName'), true); return; }
  let text = fromEditor($('news-text').value);
  if (!$('news-flow').checked && !endsPage(text)) {
    text += '\u001a';
    $('news-text').value = toEditor(text);
  }
  const response = await api('PUT', '/api/news/' + encodeURIComponent(name), text, 'text/plain; charset=utf-8');
  await sayAnswer('news-message', response, name);
  showPageCount();
  loadFiles();
}

function insertPageEnd() {
  const area = $('news-text');
  area.setRangeText(PAGE_END, area.selectionStart, area.selectionEnd, 'end');
  area.focus();
  showPageCount();
}

// Deletes a news file after asking; says the outcome in the live region `where`.
async function deleteNews(name, where) {
  if (!name) { say(where, () => t('noName'), true); return; }
  if (!await confirmFirst(t('askDelete', name))) { say(where, () => t('kept', name)); return; }
  const response = await api('DELETE', '/api/news/' + encodeURIComponent(name));
  if (response.ok) say(where, () => t('deleted', name));
  else { const found = await refusalOf(response); say(where, () => t('notDone', words(found)), true); }
  loadFiles(state.tab === 'library');
}

// The board's own renderer draws every page of the text at once; the server keeps the pages
// for this session and serves each by its number.
async function previewText(text) {
  const response = await api('POST', '/api/preview', text, 'text/plain; charset=utf-8');
  if (!response.ok) return { found: await refusalOf(response) };
  const answer = await response.json();
  return { pages: answer.pages, kept: answer.kept, seconds: answer.seconds, stamp: Date.now() };
}
function previewPicture(preview, k) {
  return '/api/preview.png?page=' + (k + 1) + '&n=' + preview.stamp;
}
function previewPage(k) {
  const preview = state.preview;
  if (!preview || !preview.kept) return;
  state.previewAt = Math.max(0, Math.min(k, preview.kept - 1));
  const at = state.previewAt;
  // The page's policy allows no data: pictures: each page is the server's.
  $('preview').src = previewPicture(preview, at);
  $('preview-box').hidden = false;
  renderPreviewPager();
  say('news-message', () => t('previewOf', at + 1, preview.pages));
}
function renderPreviewPager() {
  const preview = state.preview;
  const n = preview ? preview.pages : 0;
  $('preview-page').textContent = n ? t('previewOf', state.previewAt + 1, n) : '';
  $('preview-before').disabled = state.previewAt <= 0;
  $('preview-after').disabled = !preview || state.previewAt >= preview.kept - 1;
}
async function previewNews() {
  say('news-message', () => t('previewing'));
  const preview = await previewText(fromEditor($('news-text').value));
  if (preview.found) { say('news-message', () => t('notDone', words(preview.found)), true); return; }
  state.preview = preview;
  // The board's count, which knows the pages a long text runs over as well as the marks.
  $('news-pages').textContent = t('pagesInfo', preview.pages, decimal(preview.seconds));
  previewPage(0);
}

// ---------------------------------------------------------------- the library

async function loadFiles(detailed) {
  const response = await api('GET', '/api/files');
  if (!response.ok) return;
  state.files = (await response.json()).files || [];
  const names = (kind) => state.files.filter((f) => f.kind === kind).map((f) => f.name);
  fillSelect($('prog-name'), names('programme'));
  fillSelect($('prog-add-name'), names('news'));
  fillList($('news-names'), names('news'));
  fillList($('settings-names'), names('settings'));
  if (!$('set-name').value && names('settings').length) $('set-name').value = names('settings')[0];
  if (names('programme').length && !state.progLoaded) loadProgramme();
  renderProgramme();
  renderFiles();
  if (detailed && session.role === 'operator') await loadDetails();
}

// What each file holds, for the operator's library: first words and pages of a news file, the
// files of a programme. Read once for each version of a file.
async function loadDetails() {
  const files = state.files.filter((f) => f.kind === 'news' || f.kind === 'programme').slice(0, MAX_DETAILED_FILES);
  await Promise.all(files.map(async (f) => {
    const stamp = f.size + ':' + f.mtime;
    if (state.details[f.name] && state.details[f.name].stamp === stamp) return;
    const path = (f.kind === 'news' ? '/api/news/' : '/api/programmes/') + encodeURIComponent(f.name);
    const response = await api('GET', path);
    if (!response.ok) return;
    if (f.kind === 'news') {
      const text = await response.text();
      state.details[f.name] = { stamp, words: firstWords(text, 8), pages: pagesOf(text).length };
    } else {
      state.details[f.name] = { stamp, entries: await response.json() };
    }
  }));
  renderFiles();
}

function programmesUsing(name) {
  const upper = name.toUpperCase();
  return Object.entries(state.details)
    .filter(([, d]) => d.entries && d.entries.some((e) => baseName(e).toUpperCase() === upper))
    .map(([p]) => p);
}

function renderFiles() {
  const body = $('files-body');
  body.textContent = '';
  const operator = session.role === 'operator';
  for (const f of state.files) {
    const row = body.insertRow();
    cell(row, f.name, t('file'));
    cell(row, kindWords(f.kind, lang), t('kind'));
    cell(row, f.size.toLocaleString(lang === 'vi' ? 'vi-VN' : 'en-GB') + ' B', t('size'));
    cell(row, clockText(new Date(f.mtime * 1000)), t('time'));
    if (!operator) continue;
    const d = state.details[f.name] || {};
    const holds = d.entries ? t('programmeOf', d.entries.length) + ': ' + d.entries.join(', ') : '';
    cell(row, d.words || holds, t('words')).className = 'operator';
    cell(row, d.pages ? String(d.pages) : '', t('pages')).className = 'operator';
    cell(row, f.kind === 'news' ? programmesUsing(f.name).join(', ') : '', t('usedBy')).className = 'operator';
    const actions = cell(row, '', t('actions'));
    actions.className = 'operator actions';
    if (f.kind === 'news') {
      const open = smallButton('open', () => { showTab('news'); loadNews(f.name); });
      open.setAttribute('aria-label', t('open') + ' ' + f.name);
      const del = smallButton('delete', () => deleteNews(f.name, 'library-message'), true);
      del.setAttribute('aria-label', t('delete') + ' ' + f.name);
      actions.append(open, del);
    }
  }
}

// Uploads news files (several at once), each read as UTF-8 or as the board's code page.
async function upload(fileList) {
  const done = [], refused = [];
  for (const file of fileList) {
    const name = file.name;
    if (!validName(name) || kindOfName(name) !== 'news') { refused.push(() => t('uploadRefused', name, t('badName'))); continue; }
    if (state.files.some((f) => f.name === name) && !await confirmFirst(t('askReplace', name), 'replace')) {
      refused.push(() => t('kept', name));
      continue;
    }
    const { text, kind } = textOfUpload(new Uint8Array(await file.arrayBuffer()));
    const response = await api('PUT', '/api/news/' + encodeURIComponent(name), text, 'text/plain; charset=utf-8');
    if (response.ok) { done.push([name, kind]); continue; }
    const found = await refusalOf(response);
    refused.push(() => t('uploadRefused', name, words(found)));
  }
  const make = () => [done.length ? t('uploaded', done.map(([n, k]) => n + ' (' + t(k) + ')').join(', ')) : '']
    .concat(refused.map((r) => r())).filter((x) => x).join('; ');
  say('library-message', make, refused.length > 0);
  await loadFiles(true);
}

// ---------------------------------------------------------------- programmes

async function loadProgramme() {
  const name = $('prog-name').value;
  if (!name) return;
  state.progLoaded = true;
  const response = await api('GET', '/api/programmes/' + encodeURIComponent(name));
  if (!response.ok) {
    const found = await refusalOf(response);
    say('prog-message', () => t('notDone', words(found)), true);
    return;
  }
  state.prog = await response.json();
  renderProgramme();
  say('prog-message', () => t('opened', name));
}

// Moves entry i by `by` places and keeps the keyboard on the button that moved it.
function moveEntry(i, by, focusClass) {
  const j = i + by;
  if (j < 0 || j >= state.prog.length) return;
  [state.prog[i], state.prog[j]] = [state.prog[j], state.prog[i]];
  renderProgramme();
  const moved = state.prog[j];
  say('prog-message', () => t('moved', moved, j + 1));
  const row = $('prog-list').children[j];
  const target = row && (row.querySelector('.' + focusClass + ':not([disabled])') || row.querySelector('button:not([disabled])'));
  if (target) target.focus();
}

function renderProgramme() {
  const list = $('prog-list');
  list.textContent = '';
  const present = new Set(state.files.map((f) => f.name.toUpperCase()));
  state.prog.forEach((name, i) => {
    const li = document.createElement('li');
    const span = document.createElement('span');
    span.className = 'entry';
    span.textContent = name;
    li.append(span);
    if (!present.has(baseName(name).toUpperCase()) && !name.includes('/')) {
      const mark = document.createElement('span');
      mark.className = 'missing';
      mark.textContent = '⚠ ' + t('missing');
      li.append(mark);
    }
    const up = smallButton('up', () => moveEntry(i, -1, 'up'));
    up.classList.add('up');
    up.disabled = i === 0;
    const down = smallButton('down', () => moveEntry(i, 1, 'down'));
    down.classList.add('down');
    down.disabled = i === state.prog.length - 1;
    const remove = smallButton('remove', () => {
      state.prog.splice(i, 1);
      renderProgramme();
      say('prog-message', () => t('removed', name));
      const next = $('prog-list').children[Math.min(i, state.prog.length - 1)];
      (next ? next.querySelector('button:not([disabled])') : $('prog-add-name')).focus();
    });
    for (const [b, key] of [[up, 'up'], [down, 'down'], [remove, 'remove']]) b.setAttribute('aria-label', t(key) + ': ' + name);
    li.append(up, down, remove);
    list.append(li);
  });
}

function addToProgramme() {
  const name = $('prog-add-name').value;
  if (!name) return;
  state.prog.push(name);
  renderProgramme();
  say('prog-message', () => t('added', name));
}

async function saveProgramme() {
  const name = $('prog-name').value;
  if (!name) { say('prog-message', () => t('noName'), true); return; }
  const response = await api('PUT', '/api/programmes/' + encodeURIComponent(name), state.prog);
  await sayAnswer('prog-message', response, name);
  loadFiles();
}

// ---------------------------------------------------------------- the schedule

// The schedule file's grammar as the board reads it, for the week beside the text: days
// (Mon-Fri, T2-CN, lists, *), a window HH:MM-HH:MM (an end not after the start crosses
// midnight) and a programme, or - for a dark screen; one default line. The first rule that
// holds wins. The board's reader on the server has the last word when the file is saved.
const DAY_NAMES = [['sun', 'cn'], ['mon', 't2'], ['tue', 't3'], ['wed', 't4'], ['thu', 't5'], ['fri', 't6'], ['sat', 't7']];
const dayNumber = (word) => DAY_NAMES.findIndex((names) => names.includes(word.toLowerCase()));
function parseDays(text) {
  if (text === '*') return 0x7f;
  let days = 0;
  for (const item of text.split(',')) {
    if (!item) return { reason: 'an empty place in the list of days \'' + text + '\'' };
    const [a, b = a] = item.split('-', 2);
    const first = dayNumber(a), last = dayNumber(b);
    if (first < 0 || last < 0) return { reason: '\'' + (first < 0 ? a : b) + '\' is no day (Mon Tue Wed Thu Fri Sat Sun, T2 T3 T4 T5 T6 T7 CN, or *)' };
    for (let d = first; ; d = (d + 1) % 7) { days |= 1 << d; if (d === last) break; }
  }
  return days;
}
function parseClock(text, allow24) {
  const m = /^(\d\d):(\d\d)$/.exec(text);
  if (!m) return -1;
  const h = +m[1], min = +m[2];
  if (min > 59 || (h > 23 && !(allow24 && h === 24 && min === 0))) return -1;
  return h * 60 + min;
}
function parseSchedule(text) {
  const rules = [];
  let fallback = null;
  const lines = text.split('\n');
  for (let i = 0; i < lines.length; i++) {
    const line = i + 1;
    const bare = lines[i].replace(/(^|[ \t\r])#.*$/, '$1').trim();
    if (!bare) continue;
    const words = bare.split(/[ \t\r]+/);
    const refuse = (reason) => ({ error: { line, reason } });
    if (words[0].toLowerCase() === 'default') {
      if (fallback) return refuse('a second default line (the first is line ' + fallback.line + ')');
      const programme = words.slice(1).join(' ');
      if (!programme) return refuse('a programme file (or - for a blank screen) is missing');
      fallback = { line, programme };
      continue;
    }
    const days = parseDays(words[0]);
    if (typeof days === 'object') return refuse(days.reason);
    if (!words[1]) return refuse('a window HH:MM-HH:MM is missing after the days');
    const [from, to] = words[1].split('-', 2);
    const start = parseClock(from, false), end = to === undefined ? -1 : parseClock(to, true);
    if (start < 0 || end < 0) return refuse('\'' + words[1] + '\' is no window HH:MM-HH:MM (00:00 to 24:00)');
    if (start === end) return refuse('the window ' + words[1] + ' is empty; a whole day is 00:00-24:00');
    const programme = words.slice(2).join(' ');
    if (!programme) return refuse('a programme file (or - for a blank screen) is missing');
    rules.push({ line, days, start, end, programme });
  }
  return { rules, fallback };
}
function ruleHolds(r, weekday, minute) {
  const on = (d) => (r.days >> ((d + 7) % 7)) & 1;
  if (r.start < r.end) return on(weekday) && minute >= r.start && minute < r.end;
  return (on(weekday) && minute >= r.start) || (on(weekday - 1) && minute < r.end);
}
function inForce(schedule, weekday, minute) {
  const rule = schedule.rules.find((r) => ruleHolds(r, weekday, minute));
  return rule || schedule.fallback;
}

function renderWeek() {
  const parsed = parseSchedule($('schedule-text').value);
  const head = $('week-days');
  const body = $('week-body');
  const legend = $('week-legend');
  head.textContent = '';
  body.textContent = '';
  legend.textContent = '';
  const corner = document.createElement('th');
  corner.textContent = t('hour');
  corner.scope = 'col';
  head.append(corner);
  const order = [1, 2, 3, 4, 5, 6, 0];
  for (const d of order) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = t('days')[d];
    head.append(th);
  }
  $('schedule-text').setAttribute('aria-invalid', parsed.error ? 'true' : 'false');
  if (parsed.error) return parsed.error;
  const colours = new Map();
  for (let h = 0; h < 24; h++) {
    const row = body.insertRow();
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = two(h);
    row.append(th);
    for (const d of order) {
      const r = inForce(parsed, d, h * 60);
      const td = row.insertCell();
      if (!r) { td.textContent = '·'; td.className = 'none'; continue; }
      if (r.programme === '-') { td.textContent = '—'; td.className = 'dark'; td.title = t('dark'); continue; }
      if (!colours.has(r.programme)) colours.set(r.programme, colours.size % 6);
      td.textContent = r.programme.replace(/\.ct$/i, '');
      td.className = 'p' + colours.get(r.programme);
      td.title = r.programme + ' (' + (lang === 'vi' ? 'dòng ' : 'line ') + r.line + ')';
    }
  }
  for (const [name, c] of colours) {
    const li = document.createElement('li');
    li.className = 'p' + c;
    li.textContent = name;
    legend.append(li);
  }
  const dark = document.createElement('li');
  dark.className = 'dark';
  dark.textContent = '— ' + t('dark');
  legend.append(dark);
  return null;
}

// When the saved schedule next puts another programme (or a dark screen) in force, by the
// browser's clock: the day, the time and what comes, looked for a week ahead.
function nextChange() {
  if (!state.schedule) return '';
  const now = new Date();
  now.setSeconds(0, 0);
  const at = (date) => inForce(state.schedule, date.getDay(), date.getHours() * 60 + date.getMinutes());
  const what = (r) => !r ? t('none') : r.programme === '-' ? modeWords('dark', lang) : r.programme;
  const first = what(at(now));
  const when = new Date(now);
  for (let m = 1; m <= 7 * 24 * 60; m++) {
    when.setMinutes(when.getMinutes() + 1);
    const then = what(at(when));
    if (then !== first) return t('days')[when.getDay()] + ' ' + two(when.getHours()) + ':' + two(when.getMinutes()) + ' → ' + then;
  }
  return '';
}

// A refusal's line quoted from the text, so that the operator sees which line it is.
function lineOf(text, line) { return (text.split('\n')[line - 1] || '').trim(); }

function checkSchedule() {
  const error = renderWeek();
  if (!error) { say('schedule-message', () => t('scheduleOk')); return; }
  const quoted = lineOf($('schedule-text').value, error.line);
  say('schedule-message', () => words({ code: 'bad_rule', values: error }) + ' — «' + quoted + '»', true);
}

async function loadSchedule() {
  const response = await api('GET', '/api/schedule');
  document.querySelector('[data-tab=schedule]').hidden = !response.ok;
  if (!response.ok) return;
  $('schedule-text').value = await response.text();
  keepSchedule($('schedule-text').value);
  renderWeek();
}

function keepSchedule(text) {
  const parsed = parseSchedule(text);
  state.schedule = parsed.error ? null : parsed;
}

async function saveSchedule() {
  const text = $('schedule-text').value;
  const response = await api('PUT', '/api/schedule', text, 'text/plain; charset=utf-8');
  if (response.ok) keepSchedule(text);
  const found = await sayAnswer('schedule-message', response, t('schedule'));
  if (found && found.values.line) {
    const quoted = lineOf(text, found.values.line);
    say('schedule-message', () => t('notSaved', words(found)) + ' — «' + quoted + '»', true);
    $('schedule-text').setAttribute('aria-invalid', 'true');
  }
}

// ---------------------------------------------------------------- settings

// The board's 16 colours as swatches: radio buttons, so that the arrow keys walk them.
function fillSwatches() {
  for (const [id, name] of [['set-fg', 'fg'], ['set-bg', 'bg']]) {
    const set = $(id);
    const chosen = set.querySelector('input:checked');
    const keep = chosen ? Number(chosen.value) : (name === 'fg' ? 14 : 1);
    set.querySelectorAll('label').forEach((l) => l.remove());
    for (let n = 0; n < 16; n++) {
      const label = document.createElement('label');
      label.className = 'swatch c' + n;
      const input = document.createElement('input');
      input.type = 'radio';
      input.name = name;
      input.value = String(n);
      input.checked = n === keep;
      input.onchange = showSample;
      const words = document.createElement('span');
      words.className = 'visually-hidden';
      words.textContent = n + ' ' + colourName(n);
      label.title = n + ' ' + colourName(n);
      label.append(input, words);
      set.append(label);
    }
  }
  showSample();
}
const chosenColour = (id) => Number(($(id).querySelector('input:checked') || { value: 0 }).value);
function setColour(id, n) {
  const input = $(id).querySelector('input[value="' + n + '"]');
  if (input) input.checked = true;
}

function showSample() {
  const sample = $('set-sample');
  const size = Math.max(1, Math.min(8, Number($('set-size').value) || 1));
  sample.className = 'sample fg' + chosenColour('set-fg') + ' bg' + chosenColour('set-bg') + ' size' + size;
  sample.textContent = t('looksAs', { size, seconds: decimal(Number($('set-delay').value) || 0),
    fg: colourName(chosenColour('set-fg')), bg: colourName(chosenColour('set-bg')) });
}

async function loadSettings() {
  const name = $('set-name').value.trim();
  if (!name) { say('set-message', () => t('noName'), true); return; }
  const response = await api('GET', '/api/settings/' + encodeURIComponent(name));
  if (!response.ok) {
    const found = await refusalOf(response);
    if (found.code === 'no_such_file') found.values = { ...found.values, name };
    say('set-message', () => t('notDone', words(found)), true);
    return;
  }
  const s = await response.json();
  $('set-size').value = s.magnification;
  $('set-delay').value = s.delay / 10;
  setColour('set-fg', s.text_colour);
  setColour('set-bg', s.background_colour);
  showSample();
  say('set-message', () => t('opened', name));
}

async function saveSettings() {
  const name = $('set-name').value.trim();
  if (!name) { say('set-message', () => t('noName'), true); return; }
  const body = {
    magnification: Math.round(Number($('set-size').value)),
    delay: Math.round(Number($('set-delay').value) * 10),
    text_colour: chosenColour('set-fg'),
    background_colour: chosenColour('set-bg'),
  };
  const response = await api('PUT', '/api/settings/' + encodeURIComponent(name), body);
  await sayAnswer('set-message', response, name);
  loadFiles();
}

// ---------------------------------------------------------------- the emergency message

async function loadAlert() {
  const response = await api('GET', '/api/alert');
  document.querySelector('[data-tab=alert]').hidden = response.status === 404;
  if (!response.ok) { state.alert = null; return; }
  state.alert = await response.text();
  if (!$('alert-text').value || document.activeElement !== $('alert-text')) {
    if (state.alert) $('alert-text').value = state.alert;
  }
  renderAlert();
  renderStatus();
}
function renderAlert() {
  $('alert-state').textContent = state.alert === null ? '' : state.alert.trim() ? t('alertOn') : t('alertOff');
  $('alert-state').className = state.alert && state.alert.trim() ? 'mode mode-alert' : '';
}

async function showAlert() {
  const text = $('alert-text').value;
  if (!text.trim()) { say('alert-message', () => t('alertEmpty'), true); return; }
  const response = await api('PUT', '/api/alert', text, 'text/plain; charset=utf-8');
  if (response.ok) say('alert-message', () => t('alertShown'));
  else { const found = await refusalOf(response); say('alert-message', () => t('notSaved', words(found)), true); }
  loadAlert();
}
async function endAlert() {
  const response = await api('DELETE', '/api/alert');
  if (response.ok) say('alert-message', () => t('alertEnded'));
  else { const found = await refusalOf(response); say('alert-message', () => t('notDone', words(found)), true); }
  loadAlert();
}
async function previewAlert() {
  const text = $('alert-text').value;
  if (!text.trim()) { say('alert-message', () => t('alertEmpty'), true); return; }
  const preview = await previewText(text);
  if (preview.found) { say('alert-message', () => t('notDone', words(preview.found)), true); return; }
  $('alert-picture').src = previewPicture(preview, 0);
  $('alert-picture').hidden = false;
  say('alert-message', () => t('previewOf', 1, preview.pages));
}

// ---------------------------------------------------------------- the journal

async function loadJournal() {
  const day = $('journal-day').value;
  let path = '/api/journal';
  // The server gives the newest entries after `since`: from the day before's last second on.
  if (day) {
    const before = new Date(day + 'T00:00:00');
    before.setSeconds(before.getSeconds() - 1);
    path += '?since=' + encodeURIComponent(clockText(before));
  }
  const response = await api('GET', path);
  document.querySelector('[data-tab=journal]').hidden = response.status === 404;
  if (!response.ok) {
    const found = await refusalOf(response);
    say('journal-message', () => words(found), true);
    return;
  }
  state.journal = (await response.json()).filter((e) => e && typeof e === 'object').reverse();
  state.journalPage = 0;
  renderJournal();
}

function journalShown() {
  const day = $('journal-day').value;
  const file = $('journal-file').value.trim().toUpperCase();
  return state.journal.filter((e) => (!day || journalTime(e.time).startsWith(day)) &&
    (!file || String(e.news || '').toUpperCase().includes(file)));
}

function stoodSeconds(e) { return typeof e.shown_ms === 'number' ? decimal(e.shown_ms / 1000) : ''; }

function renderJournal() {
  const shown = journalShown();
  const pages = Math.max(1, Math.ceil(shown.length / JOURNAL_PAGE_ROWS));
  state.journalPage = Math.min(state.journalPage, pages - 1);
  const from = state.journalPage * JOURNAL_PAGE_ROWS;
  const body = $('journal-body');
  body.textContent = '';
  for (const e of shown.slice(from, from + JOURNAL_PAGE_ROWS)) {
    const row = body.insertRow();
    cell(row, journalTime(e.time), t('time'));
    cell(row, baseName(e.programme), t('programme'));
    cell(row, e.news || '', t('file'));
    cell(row, e.page === undefined ? '' : String(e.page), t('page'));
    cell(row, stoodSeconds(e), t('stood'));
    cell(row, e.words || '', t('words'));
  }
  $('journal-page').textContent = t('journalPage', state.journalPage + 1, pages);
  $('journal-before').disabled = state.journalPage === 0;
  $('journal-after').disabled = state.journalPage >= pages - 1;
  const to = Math.min(from + JOURNAL_PAGE_ROWS, shown.length);
  say('journal-message', () => t('entries', shown.length, from + 1, to));
}

// The lines shown, as a CSV file: times as the table writes them, seconds as numbers.
function exportJournal() {
  const quote = (v) => '"' + String(v === undefined || v === null ? '' : v).replace(/"/g, '""') + '"';
  const lines = [['time', 'programme', 'news', 'page', 'shown_s', 'words'].join(',')];
  for (const e of journalShown()) {
    const seconds = typeof e.shown_ms === 'number' ? (e.shown_ms / 1000).toFixed(1) : '';
    lines.push([journalTime(e.time), baseName(e.programme), e.news, e.page, seconds, e.words].map(quote).join(','));
  }
  const blob = new Blob(['\ufeff' + lines.join('\r\n') + '\r\n'], { type: 'text/csv;charset=utf-8' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = 'journal-' + ($('journal-day').value || clockText(new Date()).slice(0, 10)) + '.csv';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  const file = link.download;
  say('journal-message', () => t('exported', file));
}

// ---------------------------------------------------------------- start

function renderAll() {
  renderStatus();
  renderFiles();
  renderProgramme();
  renderJournal();
  renderWeek();
  renderAlert();
  renderPreviewPager();
  if ($('news-text').value) showPageCount();
}

function wire() {
  document.querySelectorAll('#tabs button').forEach((b) => { b.onclick = () => showTab(b.dataset.tab); });
  $('stop').onclick = () => action('/api/run/stop', 'stop');
  $('start').onclick = () => action('/api/run/start', 'start');
  $('next').onclick = () => action('/api/page/next', 'next');
  $('keys-form').onsubmit = pressKeys;
  $('news-load').onclick = () => loadNews();
  $('news-save').onclick = saveNews;
  $('news-delete').onclick = () => deleteNews($('news-name').value.trim(), 'news-message');
  $('news-preview').onclick = previewNews;
  $('news-page-end').onclick = insertPageEnd;
  $('news-text').oninput = showPageCount;
  $('preview-before').onclick = () => previewPage(state.previewAt - 1);
  $('preview-after').onclick = () => previewPage(state.previewAt + 1);
  $('prog-name').onchange = loadProgramme;
  $('prog-add').onclick = addToProgramme;
  $('prog-save').onclick = saveProgramme;
  $('schedule-text').oninput = checkSchedule;
  $('schedule-save').onclick = saveSchedule;
  $('set-load').onclick = loadSettings;
  $('set-save').onclick = saveSettings;
  $('set-size').oninput = showSample;
  $('set-delay').oninput = showSample;
  $('alert-show').onclick = showAlert;
  $('alert-end').onclick = endAlert;
  $('alert-preview').onclick = previewAlert;
  $('upload').onchange = async (e) => { await upload([...e.target.files]); e.target.value = ''; };
  const drop = $('drop');
  drop.ondragover = (e) => { e.preventDefault(); drop.classList.add('over'); };
  drop.ondragleave = () => drop.classList.remove('over');
  drop.ondrop = (e) => { e.preventDefault(); drop.classList.remove('over'); upload([...e.dataTransfer.files]); };
  $('journal-load').onclick = loadJournal;
  $('journal-file').oninput = () => { state.journalPage = 0; renderJournal(); };
  $('journal-csv').onclick = exportJournal;
  $('journal-before').onclick = () => { state.journalPage--; renderJournal(); };
  $('journal-after').onclick = () => { state.journalPage++; renderJournal(); };
  $('confirm-yes').onclick = () => $('confirm').close('yes');
  $('confirm-no').onclick = () => $('confirm').close('no');
  document.addEventListener('visibilitychange', () => { if (document.hidden) stopPolling(); else startPolling(); });
}

onPage({ loggedIn, loggedOut, texts: () => { fillSwatches(); renderAll(); } });
wire();
startPage();
