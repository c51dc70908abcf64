'use strict';
// The board console's page: the board at a glance, its editors, the library and the journal,
// on the shared part (common.js: words, refusal codes, log-in, requests). Every text shown
// comes from TEXTS or from ERRORS, in the language chosen; values from the board are put in
// with textContent only.
const state = {
  status: null, statusAt: 0, lastPicture: -1, pictureAt: null, failures: 0, pollTimer: null, stream: null, silenceTimer: null,
  files: [], details: {}, journal: [], journalTotal: 0, journalPage: 0,
  alert: null, tab: 'board',
};
const POLL_MS = 1000;
const STATUS_TIMEOUT_MS = 4000;
const STREAM_SILENCE_MS = 12000;
const JOURNAL_PAGE_ROWS = 25;
const MAX_DETAILED_FILES = 300;
// The programme, schedule and settings editors (editors.js), on the board's own file routes.
const editors = makeEditors({
  root: document.querySelector('main'), prefix: () => '/api', saved: () => loadFiles(),
  scheduleShown: (shown) => { document.querySelector('[data-tab=schedule]').hidden = !shown; },
});
// ---------------------------------------------------------------- log-in and screens

function loggedIn(info) {
  state.lastPicture = -1;
  showTab('board');
  startPolling();
  loadFiles();
  if (info.role === 'operator') { editors.loadSchedule(); loadAlert(); }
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
  if (name === 'journal') loadJournal(0);
  if (name === 'schedule') editors.renderWeek();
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
  state.statusAt = Date.now();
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

// The countdown of a running page wait, in tenths, run down by the browser's clock since the
// status came: the board tells of a page wait's countdown only now and then (see
// /api/events), and the status shown counts on by itself each second.
function countdownNow(s) {
  if (s.mode !== 'running') return s.countdown;
  return Math.max(0, s.countdown - Math.floor((Date.now() - state.statusAt) / 100));
}
const COUNTDOWN_MS = 1000;
setInterval(() => {
  if (session.role && state.status && state.status.mode === 'running' && state.tab === 'board' && !document.hidden) renderStatus();
}, COUNTDOWN_MS);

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
    ['countdown', typeof s.countdown === 'number' && s.countdown >= 0 ? t('seconds', decimal(countdownNow(s) / 10)) : '—'],
    ['scheduleRule', ruleWords(s.schedule)],
  ];
  const change = editors.nextChange();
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
  newsPreview.hide();
  showPageCount();
  say('news-message', () => t('opened', file));
}

// The editor's text as it is saved and previewed: its last page ended by a mark unless the
// operator lets it flow into the next file.
function textToSave() {
  const text = fromEditor($('news-text').value);
  return !$('news-flow').checked && !endsPage(text) ? text + '\u001a' : text;
}

async function saveNews() {
  const name = $('news-name').value.trim();
  if (!name) { say('news-message', () => t('noName'), true); return; }
  const text = textToSave();
  if (text !== fromEditor($('news-text').value)) $('news-text').value = toEditor(text);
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

// The news editor's preview, every page as the board will show it.
const newsPreview = previewPager({ box: 'preview-box', img: 'preview', before: 'preview-before', after: 'preview-after', page: 'preview-page' },
  'news-message');
const previewText = (text, name, alert) =>
  drawPreview('/api/preview' + (alert ? '?alert=1' : name ? '?name=' + encodeURIComponent(name) : ''), '/api/preview.png', text, alert ? '' : name);
async function previewNews() {
  say('news-message', () => t('previewing'));
  const preview = await previewText(textToSave(), $('news-name').value.trim());
  if (preview.found) { say('news-message', () => t('notDone', words(preview.found)), true); return; }
  // The board's count, which knows the pages a long text runs over as well as the marks.
  $('news-pages').textContent = t('pagesInfo', preview.pages, decimal(preview.seconds));
  newsPreview.show(preview);
}

// ---------------------------------------------------------------- the library

async function loadFiles(detailed) {
  const response = await api('GET', '/api/files');
  if (!response.ok) return;
  state.files = (await response.json()).files || [];
  const names = (kind) => state.files.filter((f) => f.kind === kind).map((f) => f.name);
  fillList($('news-names'), names('news'));
  editors.takeFiles(state.files);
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
  const preview = await previewText(text, '', true);
  if (preview.found) { say('alert-message', () => t('notDone', words(preview.found)), true); return; }
  $('alert-picture').src = preview.picture + '?page=1&n=' + preview.stamp;
  $('alert-picture').hidden = false;
  say('alert-message', () => previewLabel(preview, 1));
}

// ---------------------------------------------------------------- the journal

// The board filters its journal by day and file and answers one page of what the filter
// holds, newest first, with their count: a day of any length pages through to its end.
function journalQuery() {
  const day = $('journal-day').value;
  const file = $('journal-file').value.trim();
  const query = new URLSearchParams();
  if (day) { query.set('from', day); query.set('to', day); }
  if (file) query.set('file', file);
  return query;
}

// The file filter asks once typing pauses; any other ask takes its place.
let journalAsked = 0, journalTimer = null;
async function loadJournal(page) {
  clearTimeout(journalTimer);
  const query = journalQuery();
  const at = Math.max(0, page || 0);
  query.set('offset', String(at * JOURNAL_PAGE_ROWS));
  query.set('limit', String(JOURNAL_PAGE_ROWS));
  const asked = ++journalAsked;
  const response = await api('GET', '/api/journal?' + query);
  if (asked !== journalAsked) return;
  document.querySelector('[data-tab=journal]').hidden = response.status === 404;
  if (!response.ok) {
    const found = await refusalOf(response);
    say('journal-message', () => words(found), true);
    return;
  }
  const answer = await response.json();
  state.journal = (answer.entries || []).filter((e) => e && typeof e === 'object');
  state.journalTotal = answer.total || 0;
  state.journalPage = at;
  // A page past the end (the journal was rotated meanwhile): the last one there is.
  const pages = Math.max(1, Math.ceil(state.journalTotal / JOURNAL_PAGE_ROWS));
  if (at >= pages && at > 0) { loadJournal(pages - 1); return; }
  renderJournal();
}

function stoodSeconds(e) { return typeof e.shown_ms === 'number' ? decimal(e.shown_ms / 1000) : ''; }

function renderJournal() {
  const total = state.journalTotal || 0;
  const pages = Math.max(1, Math.ceil(total / JOURNAL_PAGE_ROWS));
  const from = state.journalPage * JOURNAL_PAGE_ROWS;
  const body = $('journal-body');
  body.textContent = '';
  for (const e of state.journal) {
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
  const to = from + state.journal.length;
  say('journal-message', () => t('entries', total, from + 1, to));
}

// Every entry of the filter, as the board writes it in CSV (times as the table writes them,
// seconds as numbers), downloaded by the browser.
function exportJournal() {
  const day = $('journal-day').value;
  const link = document.createElement('a');
  link.href = '/api/journal.csv?' + journalQuery();
  link.download = 'journal-' + (day || 'all') + '.csv';
  document.body.append(link);
  link.click();
  link.remove();
  const file = link.download;
  say('journal-message', () => t('exported', file));
}

// ---------------------------------------------------------------- start

function renderAll() {
  renderStatus();
  renderFiles();
  editors.renderProgramme();
  renderJournal();
  editors.renderWeek();
  renderAlert();
  newsPreview.render();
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
  $('alert-show').onclick = showAlert;
  $('alert-end').onclick = endAlert;
  $('alert-preview').onclick = previewAlert;
  $('upload').onchange = async (e) => { await upload([...e.target.files]); e.target.value = ''; };
  const drop = $('drop');
  drop.ondragover = (e) => { e.preventDefault(); drop.classList.add('over'); };
  drop.ondragleave = () => drop.classList.remove('over');
  drop.ondrop = (e) => { e.preventDefault(); drop.classList.remove('over'); upload([...e.dataTransfer.files]); };
  $('journal-load').onclick = () => loadJournal(0);
  $('journal-file').oninput = () => { clearTimeout(journalTimer); journalTimer = setTimeout(() => loadJournal(0), 300); };
  $('journal-csv').onclick = exportJournal;
  $('journal-before').onclick = () => loadJournal(state.journalPage - 1);
  $('journal-after').onclick = () => loadJournal(state.journalPage + 1);
  $('confirm-yes').onclick = () => $('confirm').close('yes');
  $('confirm-no').onclick = () => $('confirm').close('no');
  document.addEventListener('visibilitychange', () => { if (document.hidden) stopPolling(); else startPolling(); });
}

onPage({ loggedIn, loggedOut, texts: () => { editors.fillSwatches(); renderAll(); } });
wire();
startPage();
