'use strict';
// The console's page: log-in, the live screen (polled by frame number), controls and editors.
const TEXTS = {
  vi: { login: 'Đăng nhập', logout: 'Đăng xuất', name: 'Tên', password: 'Mật khẩu', stop: 'Ngưng',
        start: 'Chạy', next: 'Trang sau', news: 'Bản tin', file: 'Tệp', load: 'Đọc', preview: 'Xem trước',
        save: 'Lưu', delete: 'Xoá', programme: 'Chương trình', add: 'Thêm', schedule: 'Lịch', files: 'Các tệp',
        kind: 'Loại', size: 'Cỡ', time: 'Giờ', journal: 'Nhật ký phát', page: 'Trang', words: 'Mở đầu',
        saved: 'Đã lưu', wrong: 'Sai tên hay mật khẩu', up: 'Lên', remove: 'Bỏ', other: 'English',
        keys: 'Phím', typed: 'Chữ', press: 'Nhấn', pageEnd: 'Ngắt trang ␚',
        flow: 'Trang cuối chảy sang tệp sau (không ngắt trang ở cuối)', notSaved: 'Không lưu được',
        warning: 'Lưu ý' },
  en: { login: 'Log in', logout: 'Log out', name: 'Name', password: 'Password', stop: 'Stop', start: 'Start',
        next: 'Next page', news: 'News', file: 'File', load: 'Load', preview: 'Preview', save: 'Save',
        delete: 'Delete', programme: 'Programme', add: 'Add', schedule: 'Schedule', files: 'Files',
        kind: 'Kind', size: 'Size', time: 'Time', journal: 'Proof of play', page: 'Page', words: 'First words',
        saved: 'Saved', wrong: 'Wrong name or password', up: 'Up', remove: 'Remove', other: 'Tiếng Việt',
        keys: 'Keys', typed: 'Text', press: 'Press', pageEnd: 'Page end ␚',
        flow: 'Let the last page flow into the next file (no page end at the end)', notSaved: 'Not saved',
        warning: 'Note' },
};
let lang = localStorage.getItem('kovane-lang') || 'vi';
let csrf = '';
let lastPicture = -1;
let polling = null;
const $ = (id) => document.getElementById(id);
const t = (key) => TEXTS[lang][key] || key;

function applyTexts() {
  document.documentElement.lang = lang;
  document.querySelectorAll('[data-t]').forEach((el) => { el.textContent = t(el.dataset.t); });
  $('lang').textContent = t('other');
}

async function api(method, path, body, type) {
  const headers = {};
  if (method !== 'GET') headers['X-CSRF-Token'] = csrf;
  if (body !== undefined) headers['Content-Type'] = type || 'application/json';
  const init = { method, headers, credentials: 'same-origin', cache: 'no-store' };
  if (body !== undefined) init.body = (type || typeof body !== 'object') ? body : JSON.stringify(body);
  const response = await fetch(path, init);
  if (response.status === 401 && path !== '/login') showLogin();
  return response;
}

async function errorOf(response) {
  try { return (await response.json()).error || response.statusText; } catch (e) { return response.statusText; }
}

function say(text) { $('message').textContent = text; }

// The board ends a page at byte 26 or 0 of a news file; the server carries them as U+001A and
// U+0000, which a text area would hide. The editor shows them as the symbols for these
// controls: no news file holds those symbols (the code page has no place for them), so the
// text the editor shows and the bytes it saves stay the file's own, byte for byte.
const PAGE_END = '\u241a';
const NUL_END = '\u2400';
const toEditor = (text) => text.replace(/\u001a/g, PAGE_END).replace(/\u0000/g, NUL_END);
const fromEditor = (text) => text.replace(/\u241a/g, '\u001a').replace(/\u2400/g, '\u0000');
// Without a page end after its last text, a news file's last page flows into the next file's
// first page on the board.
const endsPage = (text) => /[\u001a\u0000][ \t\r\n]*$/.test(text) || /^[ \t\r\n]*$/.test(text);

// What a save answered: saved (with the server's warnings), or why not.
async function sayAnswer(response) {
  if (!response.ok) { say(t('notSaved') + ': ' + await errorOf(response)); return; }
  let warnings = [];
  try { warnings = (await response.json()).warnings || []; } catch (e) { warnings = []; }
  say(t('saved') + (warnings.length ? ' — ' + t('warning') + ': ' + warnings.join('; ') : ''));
}

function showLogin() {
  if (polling) clearInterval(polling);
  polling = null;
  $('console').hidden = true;
  $('logout').hidden = true;
  $('login').hidden = false;
  $('who').textContent = '';
}

function showConsole(info) {
  csrf = info.csrf || '';
  $('login').hidden = true;
  $('console').hidden = false;
  $('logout').hidden = info.open;
  $('who').textContent = info.user ? info.user + ' (' + info.role + ')' : info.role;
  document.body.classList.toggle('viewer', info.role !== 'operator');
  lastPicture = -1;
  poll();
  if (!polling) polling = setInterval(poll, 500);
  loadFiles();
  loadJournal();
  if (info.role === 'operator') loadSchedule();
}

async function poll() {
  const response = await api('GET', '/api/status');
  if (!response.ok) return;
  const status = await response.json();
  const dl = $('status');
  dl.textContent = '';
  for (const [key, value] of Object.entries(status)) {
    const dt = document.createElement('dt');
    dt.textContent = key;
    const dd = document.createElement('dd');
    dd.textContent = typeof value === 'object' ? JSON.stringify(value) : String(value);
    dl.append(dt, dd);
  }
  if (status.picture_frame !== lastPicture) {
    lastPicture = status.picture_frame;
    $('screen').src = '/api/screen.png?f=' + lastPicture;
  }
}

async function action(path) {
  const response = await api('POST', path);
  say(response.ok ? '' : await errorOf(response));
}

// The keys as at the board's keyboard: names (Esc, Enter, F1, a letter) and then the text typed.
async function pressKeys(event) {
  event.preventDefault();
  const keys = $('keys').value.split(/\s+/).filter((k) => k !== '');
  const response = await api('POST', '/api/keys', { keys, text: $('keys-text').value });
  say(response.ok ? '' : await errorOf(response));
  if (response.ok) { $('keys').value = ''; $('keys-text').value = ''; }
}

async function loadFiles() {
  const response = await api('GET', '/api/files');
  if (!response.ok) return;
  const { files } = await response.json();
  const body = $('files-body');
  body.textContent = '';
  const news = [], programmes = [];
  for (const f of files) {
    const row = body.insertRow();
    for (const v of [f.name, f.kind, f.size, new Date(f.mtime * 1000).toLocaleString()]) row.insertCell().textContent = v;
    if (f.kind === 'programme') programmes.push(f.name); else if (f.kind === 'news') news.push(f.name);
  }
  fillSelect($('prog-name'), programmes);
  fillSelect($('prog-add-name'), news);
  if (programmes.length && !$('prog-list').children.length) loadProgramme();
}

function fillSelect(select, names) {
  const keep = select.value;
  select.textContent = '';
  for (const n of names) select.add(new Option(n, n));
  if (names.includes(keep)) select.value = keep;
}

async function loadNews() {
  const response = await api('GET', '/api/news/' + encodeURIComponent($('news-name').value));
  if (response.ok) $('news-text').value = toEditor(await response.text()); else say(await errorOf(response));
}

async function saveNews() {
  let text = fromEditor($('news-text').value);
  if (!$('news-flow').checked && !endsPage(text)) {
    text += '\u001a';
    $('news-text').value = toEditor(text);
  }
  const response = await api('PUT', '/api/news/' + encodeURIComponent($('news-name').value), text, 'text/plain; charset=utf-8');
  await sayAnswer(response);
  loadFiles();
}

function insertPageEnd() {
  const area = $('news-text');
  const at = area.selectionStart;
  area.setRangeText(PAGE_END, at, area.selectionEnd, 'end');
  area.focus();
}

async function deleteNews() {
  const response = await api('DELETE', '/api/news/' + encodeURIComponent($('news-name').value));
  say(response.ok ? '' : await errorOf(response));
  loadFiles();
}

async function previewNews() {
  const response = await api('POST', '/api/preview', fromEditor($('news-text').value), 'text/plain; charset=utf-8');
  if (!response.ok) { say(await errorOf(response)); return; }
  // The page's policy allows no data: pictures: the server keeps the preview for this session.
  $('preview').src = '/api/preview.png?n=' + Date.now();
  $('preview').hidden = false;
}

function programmeRow(name) {
  const li = document.createElement('li');
  const span = document.createElement('span');
  span.textContent = name;
  const up = document.createElement('button');
  up.type = 'button';
  up.textContent = t('up');
  up.onclick = () => { if (li.previousElementSibling) li.parentNode.insertBefore(li, li.previousElementSibling); };
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.textContent = t('remove');
  remove.onclick = () => li.remove();
  li.append(span, up, remove);
  return li;
}

async function loadProgramme() {
  const name = $('prog-name').value;
  if (!name) return;
  const response = await api('GET', '/api/programmes/' + encodeURIComponent(name));
  if (!response.ok) { say(await errorOf(response)); return; }
  const list = $('prog-list');
  list.textContent = '';
  for (const entry of await response.json()) list.append(programmeRow(entry));
}

async function saveProgramme() {
  const entries = [...$('prog-list').querySelectorAll('li span')].map((s) => s.textContent);
  const response = await api('PUT', '/api/programmes/' + encodeURIComponent($('prog-name').value), entries);
  await sayAnswer(response);
}

async function loadSchedule() {
  const response = await api('GET', '/api/schedule');
  $('schedule').hidden = response.status === 404;
  if (response.ok) $('schedule-text').value = await response.text();
}

async function saveSchedule() {
  const response = await api('PUT', '/api/schedule', $('schedule-text').value, 'text/plain; charset=utf-8');
  await sayAnswer(response);
}

async function loadJournal() {
  const response = await api('GET', '/api/journal');
  $('journal').hidden = response.status === 404;
  if (!response.ok) return;
  const body = $('journal-body');
  body.textContent = '';
  for (const e of (await response.json()).reverse()) {
    const row = body.insertRow();
    for (const v of [e.time, e.programme, e.news, e.page, e.words]) row.insertCell().textContent = v;
  }
}

async function login(event) {
  event.preventDefault();
  const response = await api('POST', '/login', { name: $('login-name').value, password: $('login-password').value });
  $('login-password').value = '';
  if (response.ok) { $('login-error').textContent = ''; showConsole(await response.json()); }
  else $('login-error').textContent = response.status === 401 ? t('wrong') : await errorOf(response);
}

async function logout() {
  await api('POST', '/logout');
  csrf = '';
  showLogin();
}

async function start() {
  applyTexts();
  $('lang').onclick = () => { lang = lang === 'vi' ? 'en' : 'vi'; localStorage.setItem('kovane-lang', lang); applyTexts(); };
  $('login').onsubmit = login;
  $('logout').onclick = logout;
  $('stop').onclick = () => action('/api/run/stop');
  $('start').onclick = () => action('/api/run/start');
  $('next').onclick = () => action('/api/page/next');
  $('keys-form').onsubmit = pressKeys;
  $('news-load').onclick = loadNews;
  $('news-save').onclick = saveNews;
  $('news-delete').onclick = deleteNews;
  $('news-preview').onclick = previewNews;
  $('news-page-end').onclick = insertPageEnd;
  $('news-upload').onchange = async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    $('news-text').value = toEditor(await file.text());
    if (!$('news-name').value) $('news-name').value = file.name;
  };
  $('prog-name').onchange = loadProgramme;
  $('prog-add').onclick = () => { if ($('prog-add-name').value) $('prog-list').append(programmeRow($('prog-add-name').value)); };
  $('prog-save').onclick = saveProgramme;
  $('schedule-save').onclick = saveSchedule;
  $('journal-load').onclick = loadJournal;
  const response = await api('GET', '/api/session');
  if (response.ok) showConsole(await response.json()); else showLogin();
}

start();
