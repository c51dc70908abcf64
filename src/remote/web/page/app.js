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
// The board's services answer a refusal with a stable code and its values, e.g.
// {"error": "bad_rule", "line": 3, "reason": "..."}; the page words each code here, in both
// languages, from the values alone. An answer with no code the page knows is shown as the
// server wrote it.
const ERRORS = {
  // The request itself
  wrong_host: { vi: () => 'Bảng tin không trả lời tên máy này (thêm bằng --web-host)',
                en: () => 'This console does not answer to this host name (add it with --web-host)' },
  bad_path: { vi: () => 'Đường dẫn sai', en: () => 'Bad path' },
  no_such_path: { vi: () => 'Không có trang này', en: () => 'No such page' },
  method_not_allowed: { vi: (v) => 'Không làm được việc này ở đây' + (v.allowed ? ' (chỉ ' + v.allowed + ')' : ''),
                        en: (v) => 'Not possible here' + (v.allowed ? ' (only ' + v.allowed + ')' : '') },
  bad_request: { vi: (v) => 'Yêu cầu sai dạng' + (v.expected ? ': cần ' + v.expected : ''),
                 en: (v) => 'Malformed request' + (v.expected ? ': expected ' + v.expected : '') },
  body_too_large: { vi: () => 'Nội dung gửi lớn hơn 1 MB', en: () => 'What was sent is larger than 1 MB' },
  foreign_origin: { vi: () => 'Yêu cầu đến từ trang khác: bị từ chối', en: () => 'Refused: the request came from another site' },
  bad_csrf: { vi: () => 'Phiên làm việc không khớp: hãy tải lại trang', en: () => 'The session does not match: reload the page' },
  // Who asks
  log_in_first: { vi: () => 'Hãy đăng nhập trước', en: () => 'Log in first' },
  operators_only: { vi: () => 'Chỉ người điều hành làm được việc này', en: () => 'Only an operator can do this' },
  wrong_login: { vi: () => 'Sai tên hay mật khẩu', en: () => 'Wrong name or password' },
  too_many_logins: { vi: (v) => 'Sai quá nhiều lần; thử lại sau ' + v.wait + ' giây',
                     en: (v) => 'Too many failed log-ins; try again in ' + v.wait + ' s' },
  no_users_file: { vi: () => 'Bảng tin này không có tệp người dùng: chỉ xem, không cần đăng nhập',
                   en: () => 'This console has no users file: it is read-only and needs no log-in' },
  busy: { vi: () => 'Bảng tin đang bận, thử lại sau', en: () => 'The board is busy; try again' },
  internal: { vi: () => 'Lỗi bên trong bảng tin', en: () => 'Internal error of the board' },
  // The board
  not_now: { vi: (v) => 'Không làm được lúc bảng tin ' + modeWords(v.mode, 'vi'),
             en: (v) => 'Not possible while the board is ' + modeWords(v.mode, 'en') },
  no_such_action: { vi: () => 'Không có lệnh này', en: () => 'No such command' },
  unknown_key: { vi: (v) => 'Không có phím "' + v.key + '"', en: (v) => 'Unknown key "' + v.key + '"' },
  cannot_type: { vi: (v) => 'Ký tự ' + v.char + ' không gõ được; dùng tên phím',
                 en: (v) => 'Character ' + v.char + ' cannot be typed; use a key name' },
  text_too_long: { vi: (v) => 'Chữ dài quá ' + v.limit + ' byte', en: (v) => 'Text longer than ' + v.limit + ' bytes' },
  no_picture_yet: { vi: () => 'Bảng tin chưa có hình', en: () => 'The board has no picture yet' },
  cannot_draw_picture: { vi: () => 'Không tạo được hình của màn hình', en: () => 'The picture cannot be made' },
  // Files
  bad_file_name: { vi: () => 'Tên tệp sai: chỉ chữ, số, dấu chấm, _ và -, tối đa 64, không bắt đầu bằng dấu chấm',
                   en: () => 'Bad file name: letters, digits, dot, _ and - only, at most 64, not starting with a dot' },
  wrong_kind: { vi: (v) => 'Tệp không đúng loại' + (v.expected ? ': cần ' + kindWords(v.expected, 'vi') : ''),
                en: (v) => 'Wrong kind of file' + (v.expected ? ': expected ' + kindWords(v.expected, 'en') : '') },
  not_content: { vi: () => 'Tệp này không phải nội dung của bảng tin', en: () => 'This is not a content file' },
  no_such_file: { vi: (v) => 'Không có tệp' + (v.name ? ' ' + v.name : ' này'), en: (v) => 'No such file' + (v.name ? ': ' + v.name : '') },
  file_too_large: { vi: () => 'Tệp lớn hơn 1 MB', en: () => 'The file is larger than 1 MB' },
  cannot_read: { vi: () => 'Không đọc được tệp', en: () => 'The file cannot be read' },
  cannot_remove: { vi: () => 'Không xoá được tệp', en: () => 'The file cannot be removed' },
  disk_full: { vi: () => 'Không ghi được tệp: đĩa đã đầy', en: () => 'Cannot write the file: the disk is full' },
  read_only: { vi: () => 'Không ghi được tệp: đĩa chỉ cho phép đọc', en: () => 'Cannot write the file: the disk is read-only' },
  no_permission: { vi: () => 'Không ghi được tệp: không có quyền ghi', en: () => 'Cannot write the file: no permission to write there' },
  cannot_write: { vi: (v) => 'Không ghi được tệp' + (v.reason ? ': ' + v.reason : ''), en: (v) => 'Cannot write the file' + (v.reason ? ': ' + v.reason : '') },
  cannot_encode: { vi: (v) => at(v, 'vi') + 'ký tự ' + v.char + ' không có trong bảng mã của bảng tin',
                   en: (v) => at(v, 'en') + 'the character ' + v.char + ' cannot be written in the board\'s code page' },
  not_utf8: { vi: (v) => at(v, 'vi') + 'chữ không phải UTF-8' + (v.byte ? ' (byte ' + v.byte + ')' : ''),
              en: (v) => at(v, 'en') + 'the text is no UTF-8' + (v.byte ? ' (byte ' + v.byte + ')' : '') },
  // What the board's readers refuse
  bad_rule: { vi: (v) => at(v, 'vi') + 'lịch sai: ' + v.reason, en: (v) => at(v, 'en') + 'bad schedule rule: ' + v.reason },
  bad_programme: { vi: (v) => at(v, 'vi') + 'chương trình sai: ' + v.reason, en: (v) => at(v, 'en') + 'bad programme: ' + v.reason },
  programme_size: { vi: () => 'Một chương trình có từ 1 đến 1000 bản tin', en: () => 'A programme holds 1 to 1000 news files' },
  bad_settings: { vi: (v) => 'Cài đặt sai' + (v.field ? ': ' + v.field + ' ' + v.value + ' không vừa' : v.reason ? ': ' + v.reason : ''),
                  en: (v) => 'Bad settings' + (v.field ? ': ' + v.field + ' ' + v.value + ' does not fit' : v.reason ? ': ' + v.reason : '') },
  missing_file: { vi: (v) => at(v, 'vi') + 'không có tệp ' + v.name + ' (vẫn lưu)', en: (v) => at(v, 'en') + v.name + ': no such file (saved all the same)' },
  bad_since: { vi: () => 'Thời điểm phải có dạng YYYY-MM-DD HH:MM:SS', en: () => 'The time must be YYYY-MM-DD HH:MM:SS' },
  // What this board runs without
  no_schedule: { vi: () => 'Bảng tin chạy không có tệp lịch', en: () => 'The board runs without a schedule file' },
  no_alert: { vi: () => 'Bảng tin chạy không có tệp tin khẩn', en: () => 'The board runs without an alert file' },
  no_journal: { vi: () => 'Bảng tin không ghi nhật ký phát', en: () => 'The board keeps no journal' },
  no_preview_here: { vi: () => 'Bảng tin này không xem trước được', en: () => 'This board offers no preview' },
  preview_failed: { vi: (v) => 'Không xem trước được' + (v.reason ? ': ' + v.reason : ''), en: (v) => 'No preview' + (v.reason ? ': ' + v.reason : '') },
  no_preview_yet: { vi: () => 'Phiên này chưa xem trước lần nào', en: () => 'No preview made in this session' },
};

// Until every service sends its code, today's texts are recognised and given theirs; any other
// text is shown as the server wrote it. `fallback` is the code of a refusal of the board's
// reader (422 with a line and a reason) where the answer names none.
const TODAYS_TEXTS = [
  [/^operators only$/, 'operators_only'],
  [/^not possible while the board is (\w+)$/, 'not_now', (m) => ({ mode: m[1] === 'starting' ? '' : m[1] })],
  [/^no such file$/, 'no_such_file'],
  [/^too many failed log-ins/, 'too_many_logins', (m, r) => ({ wait: Number(r.headers.get('Retry-After')) || 60 })],
  [/^line (\d+), column (\d+): (U\+[0-9A-F]+) cannot be written/, 'cannot_encode',
    (m) => ({ line: +m[1], column: +m[2], char: m[3] + ' «' + String.fromCodePoint(parseInt(m[3].slice(2), 16)) + '»' })],
  [/^line (\d+), column (\d+): invalid UTF-8 \(byte (\w+)\)/, 'not_utf8', (m) => ({ line: +m[1], column: +m[2], byte: m[3] })],
  [/^wrong name or password$/, 'wrong_login'],
  [/^log in first$/, 'log_in_first'],
  [/^missing or wrong CSRF token$/, 'bad_csrf'],
  [/^foreign origin$/, 'foreign_origin'],
  [/^bad file name$/, 'bad_file_name'],
  [/^no such path$/, 'no_such_path'],
  [/^bad path$/, 'bad_path'],
  [/đĩa đã đầy/, 'disk_full'],
  [/đĩa chỉ cho phép đọc/, 'read_only'],
  [/không có quyền ghi/, 'no_permission'],
  [/^Không ghi được tệp: (.*) \/ cannot write the file: (.*)$/, 'cannot_write', (m) => ({ reason: m[2] })],
  [/^the file is larger than 1 MB$/, 'file_too_large'],
  [/^the request body is larger than 1 MB$/, 'body_too_large'],
  [/^the file cannot be read$/, 'cannot_read'],
  [/^cannot remove the file$/, 'cannot_remove'],
  [/busy; try again/, 'busy'],
  [/does not answer to this host name/, 'wrong_host'],
  [/no users file: it is read-only/, 'no_users_file'],
  [/^the board runs without a schedule file$/, 'no_schedule'],
  [/^the board runs without an alert file$/, 'no_alert'],
  [/^the board keeps no journal$/, 'no_journal'],
  [/^this board offers no preview$/, 'no_preview_here'],
  [/^no preview: (.*)$/, 'preview_failed', (m) => ({ reason: m[1] })],
  [/^no preview made in this session$/, 'no_preview_yet'],
  [/^no picture yet$/, 'no_picture_yet'],
  [/^the picture cannot be encoded$/, 'cannot_draw_picture'],
  [/^a programme holds 1 to 1000 news files$/, 'programme_size'],
  [/^unknown key '(.*)'$/, 'unknown_key', (m) => ({ key: m[1] })],
  [/^control character (\d+) cannot be typed/, 'cannot_type', (m) => ({ char: m[1] })],
  [/^text longer than (\d+) bytes$/, 'text_too_long', (m) => ({ limit: +m[1] })],
  [/^a programme or settings file is no news file$/, 'wrong_kind', () => ({ expected: 'news' })],
  [/^a programme's name ends in \.CT$/, 'wrong_kind', () => ({ expected: 'programme' })],
  [/^a settings file's name ends in \.DC$/, 'wrong_kind', () => ({ expected: 'settings' })],
  [/^not a content file$/, 'not_content'],
  [/^no such action$/, 'no_such_action'],
  [/^since must be/, 'bad_since'],
  [/^(expected .*)$/, 'bad_request', (m) => ({ expected: m[1].slice(9) })],
  [/^(keys must|text must)/, 'bad_request'],
  [/^(POST only|GET or PUT|GET, PUT or DELETE|method not allowed here)$/, 'method_not_allowed',
    (m) => ({ allowed: m[1].includes('or') || m[1].includes('only') ? m[1].replace(' only', '').replace(/,? or /g, ', ') : '' })],
  [/^internal error$/, 'internal'],
  [/^line (\d+): (.*): no such file \(saved all the same\)/, 'missing_file', (m) => ({ line: +m[1], name: m[2] })],
];

// The code and values of a server's answer: its own code, or the one of a text of today.
function codeOf(answer, response, fallback) {
  if (answer && typeof answer.error === 'string' && ERRORS[answer.error]) return { code: answer.error, values: answer };
  const text = answer && typeof answer.error === 'string' ? answer.error : '';
  if (fallback && answer && answer.reason !== undefined) return { code: fallback, values: answer };
  for (const [pattern, code, values] of TODAYS_TEXTS) {
    const m = pattern.exec(text);
    if (m) return { code, values: values ? values(m, response) : {} };
  }
  return { code: '', values: { text: text || (response ? response.status + ' ' + response.statusText : '') } };
}

// The words of a refusal in the language shown; the server's own text where no code is known.
function wordsOf(found, language) {
  const entry = ERRORS[found.code];
  return entry ? entry[language](found.values) : found.values.text;
}

// "Dòng 3, cột 5: " before a refusal that names its place.
function at(v, language) {
  if (!v.line) return '';
  const [line, column] = language === 'vi' ? ['Dòng ', ', cột '] : ['Line ', ', column '];
  return line + v.line + (v.column ? column + v.column : '') + ': ';
}
const MODES = {
  running: { vi: 'đang chạy', en: 'running' }, paused: { vi: 'tạm dừng', en: 'paused' },
  menu: { vi: 'ở menu', en: 'at the menu' }, dark: { vi: 'màn hình tắt', en: 'screen dark' },
  alert: { vi: 'tin khẩn', en: 'emergency message' }, other: { vi: 'ở hộp thoại', en: 'in a dialog' },
  '': { vi: 'đang khởi động', en: 'starting' },
};
const modeWords = (mode, language) => (MODES[mode] || MODES.other)[language];
const KINDS = {
  news: { vi: 'bản tin', en: 'news' }, programme: { vi: 'chương trình', en: 'programme' },
  settings: { vi: 'cài đặt', en: 'settings' }, other: { vi: 'khác', en: 'other' },
};
const kindWords = (kind, language) => (KINDS[kind] || KINDS.other)[language];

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

async function errorOf(response, fallback) {
  let answer = null;
  try { answer = await response.json(); } catch (e) { answer = null; }
  return wordsOf(codeOf(answer, response, fallback), lang);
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
