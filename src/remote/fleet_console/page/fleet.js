'use strict';
// The fleet console's page, on the shared part (common.js): every board at a glance as cards,
// a board's detail and full picture, commands to a board, a group or all with each board's
// answer as it comes, an emergency message to a group, the proof-of-play reports and the
// content folders. Everything a board sends is untrusted: it goes into the page as text only
// (element/textContent), into a path only through encodeURIComponent.
addTexts({
  vi: {
    fleetTitle: 'KOVANE — các bảng tin', boards: 'Các bảng tin', commands: 'Lệnh', reports: 'Báo cáo phát',
    content: 'Nội dung', group: 'Nhóm', state: 'Trạng thái', health: 'Sức khoẻ', view: 'Cách xem',
    grid: 'Lưới ảnh', list: 'Danh sách', any: 'Tất cả', allBoards: 'tất cả bảng tin', back: '◀ Về các bảng tin',
    details: 'Chi tiết', askPicture: 'Xem hình đầy đủ', pictureAlt: 'Hình đầy đủ của màn hình bảng tin',
    thumbAlt: (id) => 'Màn hình của bảng tin ' + id, noThumb: 'chưa có hình', sendTo: 'Gửi tới',
    toGroup: 'Một nhóm (hay tất cả)', toBoard: 'Một bảng tin', command: 'Lệnh', send: 'Gửi', answer: 'Trả lời',
    reason: 'Lý do', emergencyButton: '⚠ Tin khẩn', emergencyTitle: 'Tin khẩn cho một nhóm',
    close: 'Đóng',
    reportBy: 'Theo', from: 'Từ ngày', to: 'Đến ngày', pagesShown: 'Số trang đã hiện', timeShown: 'Thời gian hiện',
    hourOf: 'Giờ', publish: 'Phát hành', lastSeen: 'Thấy lần cuối', since: 'từ', release: 'Bản phát hành', groups: 'Nhóm',
    brokerCauses: { lost: 'kết nối bị ngắt', cannot_reach: 'không tới được broker', refused: 'broker từ chối đăng nhập' },
    states: { online: 'trực tuyến', stopped: 'đã tắt', vanished: 'mất tích', unknown: 'chưa rõ' },
    healths: { ok: 'bình thường', offline: 'không trực tuyến', problem: 'có sự cố', idle: 'đứng yên quá lâu' },
    whats: { stop: 'Ngưng', start: 'Chạy', next: 'Trang sau', reload: 'Đọc lại nội dung', alert: 'Tin khẩn', 'alert-off': 'Kết thúc tin khẩn' },
    answers: { waiting: 'đang chờ', ok: 'đã làm', refused: 'từ chối', no_answer: 'không trả lời' },
    bys: { board: 'bảng tin', group: 'nhóm', file: 'tệp', day: 'ngày', hour: 'giờ' },
    counts: (shown, all, bad) => 'Hiện ' + shown + ' trong ' + all + ' bảng tin; ' + bad + ' cần xem',
    brokerLost: (since, age, cause) => 'Mất kết nối với broker MQTT' + (since ? ' từ ' + since : '') +
      (cause ? ' (' + cause + ')' : '') + '. Các bảng tin vẫn chạy; đây là trạng thái cuối cùng đã biết, cũ ' + age + '. Đang tự kết nối lại…',
    consoleLost: (age) => 'Mất liên lạc với bàn điều khiển các bảng tin. Trạng thái đang hiện đã cũ ' + age + '. Đang thử lại…',
    ago: (s) => s < 60 ? s + ' giây' : s < 3600 ? Math.floor(s / 60) + ' phút' : Math.floor(s / 3600) + ' giờ ' + Math.floor((s % 3600) / 60) + ' phút',
    sentTo: (what, n) => 'Đã gửi "' + what + '" tới ' + n + ' bảng tin',
    repliesOf: (what, ok, refused, none, waiting) => what + ': ' + ok + ' đã làm, ' + refused + ' từ chối, ' + none +
      ' không trả lời, ' + waiting + ' đang chờ',
    unchangedRelease: (r) => 'Bản nháp giống bản đã phát hành ' + r + ': không có gì mới để phát hành',
    noBoards: 'Không có bảng tin nào trong nhóm này', published: (r, n) => 'Đã phát hành ' + r + ' cho ' + n + ' bảng tin',
    askPublish: (f) => 'Phát hành thư mục ' + f + ' cho các bảng tin dùng nó?', waitingPicture: 'Đang chờ bảng tin gửi hình…',
    pictureShown: (time) => 'Hình lúc ' + time, noPictureAnswer: 'Bảng tin không gửi hình trong 5 giây',
    rows: (n) => n ? n + ' dòng' : 'Không có dòng nào', minutesSeconds: (ms) => Math.round(ms / 1000) < 60 ? Math.round(ms / 1000) + ' giây' : durationWords(Math.round(ms / 1000)) + ' (' + Math.round(ms / 1000) + ' giây)',
    contentOff: 'Bàn điều khiển chạy không có thư mục nội dung', playsOff: 'Bàn điều khiển không giữ báo cáo phát',
  },
  en: {
    fleetTitle: 'KOVANE — the boards', boards: 'Boards', commands: 'Commands', reports: 'Proof of play',
    content: 'Content', group: 'Group', state: 'State', health: 'Health', view: 'View',
    grid: 'Grid of pictures', list: 'List', any: 'All', allBoards: 'all boards', back: '◀ Back to the boards',
    details: 'Details', askPicture: 'Show the full picture', pictureAlt: 'The board\'s full screen',
    thumbAlt: (id) => 'The screen of board ' + id, noThumb: 'no picture yet', sendTo: 'Send to',
    toGroup: 'A group (or all)', toBoard: 'One board', command: 'Command', send: 'Send', answer: 'Answer',
    reason: 'Reason', emergencyButton: '⚠ Emergency', emergencyTitle: 'An emergency message to a group',
    close: 'Close',
    reportBy: 'By', from: 'From', to: 'To', pagesShown: 'Pages shown', timeShown: 'Time shown',
    hourOf: 'Hour', publish: 'Publish', lastSeen: 'Last seen', since: 'since', release: 'Release', groups: 'Groups',
    brokerCauses: { lost: 'the connection was lost', cannot_reach: 'the broker cannot be reached', refused: 'the broker refused the log-in' },
    states: { online: 'online', stopped: 'stopped', vanished: 'vanished', unknown: 'unknown' },
    healths: { ok: 'fine', offline: 'offline', problem: 'problem', idle: 'idle too long' },
    whats: { stop: 'Stop', start: 'Start', next: 'Next page', reload: 'Reload content', alert: 'Emergency', 'alert-off': 'End the emergency' },
    answers: { waiting: 'waiting', ok: 'done', refused: 'refused', no_answer: 'no answer' },
    bys: { board: 'board', group: 'group', file: 'file', day: 'day', hour: 'hour' },
    counts: (shown, all, bad) => 'Showing ' + shown + ' of ' + all + ' boards; ' + bad + ' need a look',
    brokerLost: (since, age, cause) => 'The MQTT broker cannot be reached' + (since ? ' since ' + since : '') +
      (cause ? ' (' + cause + ')' : '') + '. The boards go on; this is the last state known, ' + age + ' old. Connecting again by itself…',
    consoleLost: (age) => 'The fleet console cannot be reached. The state shown is ' + age + ' old. Trying again…',
    ago: (s) => s < 60 ? s + ' s' : s < 3600 ? Math.floor(s / 60) + ' min' : Math.floor(s / 3600) + ' h ' + Math.floor((s % 3600) / 60) + ' min',
    sentTo: (what, n) => 'Sent "' + what + '" to ' + n + (n === 1 ? ' board' : ' boards'),
    repliesOf: (what, ok, refused, none, waiting) => what + ': ' + ok + ' done, ' + refused + ' refused, ' + none +
      ' no answer, ' + waiting + ' waiting',
    unchangedRelease: (r) => 'The draft is the same as the release ' + r + ': nothing new to publish',
    noBoards: 'No board in this group', published: (r, n) => 'Published ' + r + ' for ' + n + (n === 1 ? ' board' : ' boards'),
    askPublish: (f) => 'Publish the folder ' + f + ' to the boards that use it?', waitingPicture: 'Waiting for the board\'s picture…',
    pictureShown: (time) => 'Picture at ' + time, noPictureAnswer: 'The board sent no picture within 5 s',
    rows: (n) => n ? n + (n === 1 ? ' row' : ' rows') : 'No rows', minutesSeconds: (ms) => Math.round(ms / 1000) < 60 ? Math.round(ms / 1000) + ' s' : durationWords(Math.round(ms / 1000)) + ' (' + Math.round(ms / 1000) + ' s)',
    contentOff: 'The console runs without a content folder', playsOff: 'The console keeps no proof of play',
  },
});

// The fleet console's own refusals (the gate's and the board console's file routes are
// worded in common.js); a few shared codes are worded again where the console, not a board,
// is the one that says them.
addErrors({
  no_picture: { vi: () => 'Bảng tin chưa gửi hình nào', en: () => 'The board has sent no picture yet' },
  no_answer: { vi: () => 'Bảng tin không trả lời kịp', en: () => 'The board did not answer in time' },
  no_such_board: { vi: (v) => 'Không có bảng tin' + (v.board ? ' ' + v.board : ' này'), en: (v) => 'No such board' + (v.board ? ': ' + v.board : '') },
  no_such_group: { vi: (v) => 'Không có nhóm' + (v.group ? ' ' + v.group : ' này'), en: (v) => 'No such group' + (v.group ? ': ' + v.group : '') },
  unknown_command: { vi: (v) => 'Không có lệnh' + (v.command ? ' ' + v.command : ' này'), en: (v) => 'No such command' + (v.command ? ': ' + v.command : '') },
  alert_needs_text: { vi: () => 'Tin khẩn cần có nội dung', en: () => 'An emergency message needs its text' },
  broker_down: { vi: () => 'Chưa kết nối được broker MQTT: chưa gửi gì đi', en: () => 'The MQTT broker is not connected: nothing was sent' },
  no_such_command: { vi: () => 'Không có lệnh đã gửi nào mang số này', en: () => 'No command sent has this number' },
  busy: { vi: () => 'Bàn điều khiển đang bận, thử lại sau', en: () => 'The console is busy; try again' },
  cannot_read: { vi: (v) => 'Không đọc được' + (v.reason ? ': ' + v.reason : ' tệp'), en: (v) => 'Cannot read' + (v.reason ? ': ' + v.reason : ' the file') },
  no_plays: { vi: () => 'Bàn điều khiển không giữ báo cáo phát', en: () => 'The console keeps no proof of play' },
  span_too_long: { vi: (v) => 'Một báo cáo trải dài tối đa ' + v.limit + ' ngày', en: (v) => 'A report spans at most ' + v.limit + ' days' },
  no_content: { vi: () => 'Bàn điều khiển chạy không có thư mục nội dung', en: () => 'The console runs without a content folder' },
  no_such_folder: { vi: (v) => 'Không có thư mục' + (v.folder ? ' ' + v.folder : ' này'), en: (v) => 'No such folder' + (v.folder ? ': ' + v.folder : '') },
  bad_folder_name: { vi: () => 'Tên thư mục sai', en: () => 'Bad folder name' },
  folder_leads_out: { vi: (v) => 'Thư mục ' + (v.folder || '') + ' là liên kết ra ngoài thư mục nội dung: bị từ chối',
                      en: (v) => 'Refused: the folder ' + (v.folder || '') + ' is a link leading out of the content folder' },
  no_draft: { vi: (v) => 'Không tạo được bản nháp' + (v.reason ? ': ' + v.reason : ''), en: (v) => 'Cannot make the draft' + (v.reason ? ': ' + v.reason : '') },
  publish_failed: { vi: (v) => 'Không phát hành được' + (v.reason ? ': ' + v.reason : ''), en: (v) => 'Cannot publish' + (v.reason ? ': ' + v.reason : '') },
});

const HEALTH_ORDER = { offline: 0, problem: 1, idle: 2, ok: 3 };
const COMMANDS = ['next', 'stop', 'start', 'reload', 'alert', 'alert-off'];
const ANSWER_WAIT_MS = 10000;
const fleet = {
  info: null, boards: new Map(), cards: new Map(), groups: [], stream: null, brokerTimer: null,
  streamDown: null, lastNews: null, detail: null, commands: new Map(), tab: 'boards', view: 'grid',
  refreshing: false,
};
const tt = (table, key) => (t(table)[key] || key);
const when = (iso) => iso ? clockText(new Date(iso)) : '—';
const agoOf = (date) => t('ago', Math.max(0, Math.round((Date.now() - date.getTime()) / 1000)));

// ---------------------------------------------------------------- the boards as cards

// The API's order, kept as events come: offline first, then problem, idle, the rest; by id.
function healthFirst(a, b) {
  const d = (HEALTH_ORDER[a.health] ?? 3) - (HEALTH_ORDER[b.health] ?? 3);
  return d || (String(a.id) < String(b.id) ? -1 : String(a.id) > String(b.id) ? 1 : 0);
}

// A mode in words; a word this page does not know (a newer board's) as the board wrote it.
function modeText(mode) {
  return ['running', 'paused', 'menu', 'dark', 'alert', 'other', ''].includes(mode) ? modeWords(mode, lang) : String(mode);
}

function fact(dl, key, value, className) {
  if (value === null || value === undefined || value === '') return;
  const dt = element('dt', t(key));
  const dd = element('dd', value, className);
  dl.append(dt, dd);
}

// The facts of one board's record, in words: the same on a card and in its detail.
function boardFacts(dl, b) {
  fact(dl, 'mode', b.mode === null || b.mode === undefined ? null : modeText(modeOf(b)));
  fact(dl, 'runs', b.programme ? baseName(b.programme) : null);
  fact(dl, 'newsFile', b.news);
  fact(dl, 'pageOf', b.page ? String(b.page) : null);
  fact(dl, 'countdown', typeof b.countdown === 'number' && b.countdown >= 0 ? t('seconds', decimal(b.countdown / 10)) : null);
  fact(dl, 'scheduleRule', b.schedule === null || b.schedule === undefined ? null : ruleWords(b.schedule));
  fact(dl, 'alertNow', typeof b.alert === 'string' ? firstWords(b.alert, 8) : b.alert ? t('alertOn') : null);
  fact(dl, 'problem', b.problem ? String(b.problem) : null, 'bad');
  fact(dl, 'version', b.version ? String(b.version) : null);
  fact(dl, 'release', b.release ? String(b.release) : null);
  fact(dl, 'groups', Array.isArray(b.groups) && b.groups.length ? b.groups.join(', ') : null);
  fact(dl, 'lastSeen', b.last_seen ? when(b.last_seen) : null);
}

function stateLine(b) {
  const line = element('p', null, 'state state-' + (HEALTH_ORDER[b.health] === undefined ? 'ok' : b.health));
  line.append(element('span', tt('states', b.state || 'unknown'), 'pill'));
  if (b.since) line.append(' ' + t('since') + ' ' + when(b.since));
  if (b.health && b.health !== 'ok') line.append(element('span', tt('healths', b.health), 'health'));
  return line;
}

// One board's card, made anew from its record: a thumbnail loaded only when it scrolls into
// sight (loading=lazy), and only again when the board sent a new one (screen_at).
function fillCard(li, b) {
  li.textContent = '';
  li.className = 'card health-' + (b.health || 'ok');
  li.dataset.board = b.id;
  const head = element('h3');
  const open = element('button', String(b.id), 'board-id');
  open.type = 'button';
  open.setAttribute('aria-label', t('details') + ': ' + b.id);
  open.onclick = () => showDetail(b.id);
  head.append(open);
  const thumb = element('div', null, 'thumb');
  if (b.screen_at) {
    const img = element('img');
    img.loading = 'lazy';
    img.width = 160;
    img.height = 120;
    img.alt = t('thumbAlt', b.id);
    img.src = '/api/boards/' + encodeURIComponent(b.id) + '/screen.png?at=' + encodeURIComponent(b.screen_at);
    thumb.append(img);
  } else {
    thumb.append(element('span', t('noThumb')));
  }
  const dl = element('dl', null, 'facts');
  boardFacts(dl, b);
  li.append(head, thumb, stateLine(b), dl);
}

function shownByFilters(b) {
  const group = $('filter-group').value, st = $('filter-state').value, health = $('filter-health').value;
  if (group && group !== 'all' && !(Array.isArray(b.groups) && b.groups.includes(group))) return false;
  if (st && b.state !== st) return false;
  if (health && b.health !== health) return false;
  return true;
}

// The whole grid, once after the list is loaded (and on a language switch or a filter).
function renderGrid() {
  const grid = $('grid');
  const sorted = [...fleet.boards.values()].sort(healthFirst);
  const fragment = document.createDocumentFragment();
  for (const b of sorted) {
    let li = fleet.cards.get(b.id);
    if (!li) { li = element('li'); fleet.cards.set(b.id, li); }
    fillCard(li, b);
    li.hidden = !shownByFilters(b);
    fragment.append(li);
  }
  grid.textContent = '';
  grid.append(fragment);
  grid.className = 'grid view-' + fleet.view;
  renderCounts();
}

function renderCounts() {
  let shown = 0, bad = 0;
  for (const b of fleet.boards.values()) {
    if (shownByFilters(b)) shown++;
    if (b.health && b.health !== 'ok') bad++;
  }
  $('counts').textContent = t('counts', shown, fleet.boards.size, bad);
}

// Boards changed: their cards alone are made again and moved to their places in the order.
// Events come in bursts (a thousand boards turning pages together): they are gathered and
// taken once a frame, so that the counts and the board choices are made once for the burst, and
// a board that spoke twice in the frame is drawn once.
const pendingBoards = new Map();
function takeBoard(b) {
  if (!b || typeof b.id !== 'string') return;
  if (!pendingBoards.size) requestAnimationFrame(takePendingBoards);
  pendingBoards.set(b.id, b);
}

function takePendingBoards() {
  const grid = $('grid');
  let added = false;
  for (const b of pendingBoards.values()) {
    const before = fleet.boards.get(b.id);
    added = added || !before;
    fleet.boards.set(b.id, b);
    let li = fleet.cards.get(b.id);
    if (!li) { li = element('li'); fleet.cards.set(b.id, li); }
    fillCard(li, b);
    li.hidden = !shownByFilters(b);
    if (!before || before.health !== b.health || !li.parentNode) placeCard(grid, li, b);
    if (fleet.detail === b.id) renderDetail(b);
  }
  pendingBoards.clear();
  renderCounts();
  if (added) fillBoardChoices();
}

// Where a card stands in the health-first order: before the first card that sorts after it.
// The cards stand in order, so a binary search over their records finds the place.
function placeCard(grid, li, b) {
  li.remove();
  const kids = grid.children;
  let lo = 0, hi = kids.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    const other = fleet.boards.get(kids[mid].dataset.board);
    if (other && healthFirst(other, b) < 0) lo = mid + 1; else hi = mid;
  }
  grid.insertBefore(li, kids[lo] || null);
}

function takeGone(data) {
  const id = data && (data.id || data.board);
  if (typeof id !== 'string') return;
  pendingBoards.delete(id);
  fleet.boards.delete(id);
  const li = fleet.cards.get(id);
  if (li) li.remove();
  fleet.cards.delete(id);
  renderCounts();
  fillBoardChoices();
}

async function loadBoards() {
  const response = await api('GET', '/api/boards');
  if (!response.ok) return;
  const list = await response.json();
  fleet.boards.clear();
  for (const b of Array.isArray(list) ? list : []) if (b && typeof b.id === 'string') fleet.boards.set(b.id, b);
  for (const id of [...fleet.cards.keys()]) if (!fleet.boards.has(id)) fleet.cards.delete(id);
  renderGrid();
  fillBoardChoices();
}

// ---------------------------------------------------------------- the broker and the console

// The banner at the top: the broker lost (the console says so), or the console itself not
// answering; with the age of the state shown, counted on while the banner stands.
function renderBanner() {
  const broker = fleet.info && fleet.info.broker;
  clearInterval(fleet.brokerTimer);
  fleet.brokerTimer = null;
  const brokerDown = broker && broker.connected === false;
  if (!brokerDown && !fleet.streamDown) {
    if (said.broker) { delete said.broker; $('broker').textContent = ''; }
    document.body.classList.remove('stale');
    return;
  }
  document.body.classList.add('stale');
  const lostAt = fleet.streamDown || (broker.since ? new Date(broker.since) : new Date());
  const make = () => fleet.streamDown ? t('consoleLost', agoOf(fleet.streamDown))
    : t('brokerLost', broker.since ? when(broker.since) : '', agoOf(lostAt),
      typeof broker.last_error === 'string' ? tt('brokerCauses', broker.last_error) : '');
  say('broker', make, true);
  // Once a minute is enough for the age, and a screen reader hears the banner once.
  fleet.brokerTimer = setInterval(() => { $('broker').textContent = make(); }, 30000);
}

function takeBroker(broker) {
  if (!broker || typeof broker !== 'object') return;
  fleet.info = { ...(fleet.info || {}), broker };
  renderBanner();
}

async function loadFleet() {
  const response = await api('GET', '/api/fleet');
  if (!response.ok) return;
  fleet.info = await response.json();
  document.querySelector('[data-tab=reports]').hidden = !fleet.info.plays;
  document.querySelector('[data-tab=content]').hidden = !fleet.info.content;
  renderBanner();
}

async function loadGroups() {
  const response = await api('GET', '/api/groups');
  if (!response.ok) return;
  const list = await response.json();
  fleet.groups = (Array.isArray(list) ? list : []).filter((g) => g && typeof g.name === 'string');
  fillGroupChoices();
}

function fillGroupChoices() {
  const names = fleet.groups.map((g) => g.name).filter((n) => n !== 'all');
  for (const id of ['filter-group', 'report-group']) {
    const select = $(id);
    const keep = select.value;
    select.textContent = '';
    select.add(new Option(t('any'), ''));
    for (const n of names) select.add(new Option(n, n));
    if ([...select.options].some((o) => o.value === keep)) select.value = keep;
  }
  for (const id of ['command-group', 'emergency-group']) {
    const select = $(id);
    const keep = select.value;
    select.textContent = '';
    select.add(new Option(t('allBoards'), 'all'));
    for (const n of names) select.add(new Option(n, n));
    if ([...select.options].some((o) => o.value === keep)) select.value = keep;
  }
}
function fillBoardChoices() {
  const ids = [...fleet.boards.keys()].sort();
  const select = $('command-board');
  if (select.options.length === ids.length) return;
  fillSelect(select, ids);
}

function fillChoices() {
  const choices = [['filter-state', 'states', ['online', 'stopped', 'vanished', 'unknown']],
    ['filter-health', 'healths', ['offline', 'problem', 'idle', 'ok']]];
  for (const [id, table, keys] of choices) {
    const select = $(id);
    const keep = select.value;
    select.textContent = '';
    select.add(new Option(t('any'), ''));
    for (const k of keys) select.add(new Option(tt(table, k), k));
    select.value = keep;
  }
  const view = $('view');
  view.textContent = '';
  view.add(new Option(t('grid'), 'grid'));
  view.add(new Option(t('list'), 'list'));
  view.value = fleet.view;
  const what = $('command-what');
  const keepWhat = what.value || 'next';
  what.textContent = '';
  for (const c of COMMANDS) what.add(new Option(tt('whats', c), c));
  what.value = keepWhat;
  const by = $('report-by');
  const keepBy = by.value || 'board';
  by.textContent = '';
  for (const k of ['board', 'group', 'file', 'day', 'hour']) by.add(new Option(tt('bys', k), k));
  by.value = keepBy;
  fillGroupChoices();
}

// The console's news by one event stream: a board's record when it changes, a board gone, the
// broker link, a board's answer to a command. After a drop the browser connects again; the
// list is then asked for once more, for what happened meanwhile.
function follow() {
  unfollow();
  if (typeof EventSource !== 'function' || !session.role) return;
  const stream = eventStream('/api/events', {
    board: takeBoard, gone: takeGone, broker: takeBroker, reply: takeReply,
  }, (s) => {
    if (fleet.stream !== s) return;
    if (!fleet.streamDown) { fleet.streamDown = new Date(); renderBanner(); }
    if (s.readyState === EventSource.CLOSED) setTimeout(() => { if (fleet.stream === s) follow(); }, 3000);
  });
  stream.onopen = () => {
    if (!fleet.streamDown) return;
    fleet.streamDown = null;
    renderBanner();
    refresh();
  };
  fleet.stream = stream;
}
function unfollow() {
  if (fleet.stream) fleet.stream.close();
  fleet.stream = null;
}

async function refresh() {
  if (fleet.refreshing) return;
  fleet.refreshing = true;
  try { await loadFleet(); await loadGroups(); await loadBoards(); } finally { fleet.refreshing = false; }
}

// ---------------------------------------------------------------- one board

async function showDetail(id) {
  fleet.detail = id;
  showTab('detail');
  $('picture').hidden = true;
  say('picture-message', null);
  say('detail-message', null);
  $('detail-replies').textContent = '';
  const response = await api('GET', '/api/boards/' + encodeURIComponent(id));
  if (response.ok) {
    const b = await response.json();
    fleet.boards.set(id, { ...fleet.boards.get(id), ...b });
  }
  renderDetail(fleet.boards.get(id) || { id });
  $('detail-back').focus();
}

function renderDetail(b) {
  $('detail-title').textContent = t('board') + ' ' + b.id;
  const dl = $('detail-status');
  dl.textContent = '';
  fact(dl, 'state', tt('states', b.state || 'unknown') + (b.since ? ' ' + t('since') + ' ' + when(b.since) : ''));
  fact(dl, 'health', tt('healths', b.health || 'ok'));
  boardFacts(dl, b);
  const s = b.status;
  if (s && typeof s === 'object') {
    if (typeof s.uptime_s === 'number') fact(dl, 'uptime', durationWords(s.uptime_s));
    if (s.settings && typeof s.settings === 'object') {
      fact(dl, 'look', t('looksAs', { size: s.settings.size, seconds: decimal(s.settings.page_time / 10),
        fg: colourName(s.settings.fg), bg: colourName(s.settings.bg) }));
    }
  }
  const buttons = $('detail-buttons');
  if (!buttons.children.length) {
    for (const c of ['stop', 'start', 'next', 'reload', 'alert-off']) {
      const button = element('button', null, c === 'stop' ? 'danger' : '');
      button.type = 'button';
      button.dataset.what = c;
      button.onclick = () => sendCommand({ board: fleet.detail }, c, '', 'detail-message', 'detail-replies');
      buttons.append(button);
    }
  }
  for (const button of buttons.children) button.textContent = tt('whats', button.dataset.what);
}

function askPicture() {
  const id = fleet.detail;
  const img = $('picture');
  say('picture-message', () => t('waitingPicture'));
  img.onload = () => {
    img.hidden = false;
    const at = clockText(new Date());
    say('picture-message', () => t('pictureShown', at));
  };
  // An image's refusal cannot be read (the policy allows no blob: pictures): what the page
  // knows of the broker tells the two causes an operator can act on apart.
  img.onerror = () => {
    img.hidden = true;
    const down = fleet.info && fleet.info.broker && fleet.info.broker.connected === false;
    say('picture-message', () => down ? words({ code: 'broker_down', values: {} }) : t('noPictureAnswer'), true);
  };
  img.src = '/api/boards/' + encodeURIComponent(id) + '/picture.png?n=' + Date.now();
}

// ---------------------------------------------------------------- commands and answers

// Sends a command to {board} or {group}; the answers are listed in `list` as they come.
async function sendCommand(to, what, text, where, list) {
  const path = to.board ? '/api/boards/' + encodeURIComponent(to.board) + '/cmd'
    : '/api/groups/' + encodeURIComponent(to.group) + '/cmd';
  const body = { command: what };
  if (what === 'alert') body.text = text;
  const response = await api('POST', path, body);
  if (!response.ok) {
    const found = await refusalOf(response);
    say(where, () => t('notDone', words(found)), true);
    return null;
  }
  const answer = await response.json();
  const boards = Array.isArray(answer.boards) ? answer.boards.map(String) : [];
  const command = { id: String(answer.command), what, where, list, sent: new Date(),
    answers: new Map(boards.map((id) => [id, { answer: 'waiting', reason: '' }])) };
  fleet.commands.set(command.id, command);
  if (!boards.length) { say(where, () => t('noBoards'), true); return command; }
  say(where, () => t('sentTo', tt('whats', what), boards.length));
  renderAnswers(command);
  // What did not answer is known when the console's wait is over.
  setTimeout(() => loadCommand(command), ANSWER_WAIT_MS + 1000);
  return command;
}

function takeReply(r) {
  if (!r || typeof r !== 'object') return;
  const command = fleet.commands.get(String(r.command));
  if (!command || typeof r.board !== 'string') return;
  command.answers.set(r.board, { answer: String(r.answer || ''), reason: r.reason ? String(r.reason) : '' });
  renderAnswers(command);
}

async function loadCommand(command) {
  const response = await api('GET', '/api/commands/' + encodeURIComponent(command.id));
  if (!response.ok) return;
  const answer = await response.json();
  for (const b of Array.isArray(answer.boards) ? answer.boards : []) {
    if (b && typeof b.id === 'string') command.answers.set(b.id, { answer: String(b.answer || ''), reason: b.reason ? String(b.reason) : '' });
  }
  renderAnswers(command);
  const waiting = [...command.answers.values()].some((a) => a.answer === 'waiting');
  if (waiting && Date.now() - command.sent.getTime() < 3 * ANSWER_WAIT_MS) setTimeout(() => loadCommand(command), 2000);
}

function renderAnswers(command) {
  const tally = { ok: 0, refused: 0, no_answer: 0, waiting: 0 };
  for (const a of command.answers.values()) tally[a.answer in tally ? a.answer : 'refused']++;
  say(command.where, () => t('repliesOf', tt('whats', command.what), tally.ok, tally.refused, tally.no_answer, tally.waiting),
    tally.refused + tally.no_answer > 0);
  const list = $(command.list);
  list.textContent = '';
  const sorted = [...command.answers].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  if (list.tagName === 'TBODY') {
    $('replies-caption').textContent = tt('whats', command.what) + ' — ' + clockText(command.sent);
    for (const [id, a] of sorted) {
      const row = list.insertRow();
      cell(row, id, t('board'));
      cell(row, tt('answers', a.answer), t('answer')).className = 'answer-' + a.answer;
      cell(row, a.reason, t('reason'));
    }
    return;
  }
  for (const [id, a] of sorted) {
    const li = element('li', id + ': ' + tt('answers', a.answer) + (a.reason ? ' (' + a.reason + ')' : ''), 'answer-' + a.answer);
    list.append(li);
  }
}

function commandForm(event) {
  event.preventDefault();
  const toBoard = document.querySelector('input[name=target]:checked').value === 'board';
  const to = toBoard ? { board: $('command-board').value } : { group: $('command-group').value };
  const what = $('command-what').value;
  const text = $('command-text').value;
  if (what === 'alert' && !text.trim()) { say('command-message', () => t('alertEmpty'), true); return; }
  sendCommand(to, what, text, 'command-message', 'replies-body');
}

function showTargetChoice() {
  const toBoard = document.querySelector('input[name=target]:checked').value === 'board';
  $('command-board').parentNode.hidden = !toBoard;
  $('command-group').parentNode.hidden = toBoard;
  $('command-text-box').hidden = $('command-what').value !== 'alert';
}

// ---------------------------------------------------------------- the emergency message

// Two clicks: the button opens this with the group of the filter chosen, the text, and send.
function openEmergency() {
  const group = $('filter-group').value;
  $('emergency-group').value = group || 'all';
  say('emergency-message', null);
  $('emergency-replies').textContent = '';
  alertPreview.hide();
  if ($('emergency-text').value.trim()) alertAsTyped.now();
  $('emergency').showModal();
  $('emergency-text').focus();
}

// The board whose look the alert is previewed with: the group's first board, as the console
// lists the group's boards (none: the renderer's defaults).
function firstBoardOf(group) {
  const known = fleet.groups.find((g) => g.name === group);
  if (known && Array.isArray(known.boards) && known.boards.length) return String(known.boards[0]);
  const members = [...fleet.boards.values()].filter((b) => group === 'all' || (Array.isArray(b.groups) && b.groups.includes(group)));
  return members.length ? String(members.map((b) => String(b.id)).sort()[0]) : null;
}

// The alert as the group's boards will show it, every page drawn by the board's own renderer.
const alertPreview = previewPager({ box: 'emergency-preview', img: 'emergency-picture', before: 'emergency-before',
  after: 'emergency-after', page: 'emergency-page' }, 'emergency-message');
async function drawEmergency() {
  const text = $('emergency-text').value;
  if (!text.trim()) { alertPreview.hide(); say('emergency-message', () => t('alertEmpty'), true); return; }
  const board = firstBoardOf($('emergency-group').value);
  say('emergency-message', () => t('previewing'));
  const preview = await drawPreview('/api/alert/preview' + (board ? '?board=' + encodeURIComponent(board) : ''),
    '/api/alert/preview.png', text, '');
  if (!$('emergency').open) return;
  if (preview.found) { alertPreview.hide(); say('emergency-message', () => t('notDone', words(preview.found)), true); return; }
  alertPreview.show(preview);
}
const alertAsTyped = previewAsTyped(drawEmergency, 400);

async function sendEmergency(what) {
  const text = $('emergency-text').value;
  if (what === 'alert' && !text.trim()) { say('emergency-message', () => t('alertEmpty'), true); return; }
  await sendCommand({ group: $('emergency-group').value }, what, text, 'emergency-message', 'emergency-replies');
}

// ---------------------------------------------------------------- reports

function reportQuery() {
  const q = new URLSearchParams({ by: $('report-by').value });
  if ($('report-from').value) q.set('from', $('report-from').value);
  if ($('report-to').value) q.set('to', $('report-to').value);
  if ($('report-group').value) q.set('group', $('report-group').value);
  return q;
}

async function loadReport() {
  const q = reportQuery();
  const csv = new URLSearchParams(q);
  csv.set('format', 'csv');
  $('report-csv').href = '/api/plays?' + csv;
  const response = await api('GET', '/api/plays?' + q);
  if (!response.ok) { const found = await refusalOf(response); say('report-message', () => words(found), true); return; }
  const rows = await response.json();
  const by = q.get('by');
  const key = tt('bys', by);
  $('report-key').textContent = key.charAt(0).toUpperCase() + key.slice(1);
  const body = $('report-body');
  body.textContent = '';
  for (const r of Array.isArray(rows) ? rows : []) {
    const row = body.insertRow();
    cell(row, String(r[by] ?? ''), tt('bys', by));
    cell(row, String(r.pages ?? ''), t('pagesShown'));
    cell(row, typeof r.shown_ms === 'number' ? t('minutesSeconds', r.shown_ms) : '', t('timeShown'));
  }
  const n = Array.isArray(rows) ? rows.length : 0;
  say('report-message', () => t('rows', n));
}

// ---------------------------------------------------------------- content

const contentPath = (tail) => '/api/content/' + encodeURIComponent($('content-folder').value) + '/' + tail;
// The board console's programme, schedule and settings editors (editors.js), on the chosen
// folder's draft.
const editors = makeEditors({
  root: $('content-editors'), prefix: () => '/api/content/' + encodeURIComponent($('content-folder').value),
  saved: () => loadContentFiles(),
});

async function loadFolders() {
  const response = await api('GET', '/api/content');
  if (!response.ok) { const found = await refusalOf(response); say('content-message', () => words(found), true); return; }
  const answer = await response.json();
  const list = Array.isArray(answer) ? answer : Array.isArray(answer.folders) ? answer.folders : [];
  fillSelect($('content-folder'), list.map((f) => String(typeof f === 'object' && f ? f.name : f)));
  await openFolder();
}

// The folder's files; for another folder than the one open, its schedule too, and nothing left
// open from the last one. The same folder again keeps what the editors hold, saved or not.
let openFolderName = null;
async function openFolder() {
  const folder = $('content-folder').value;
  if (!folder) return;
  if (folder === openFolderName) { await loadContentFiles(); return; }
  openFolderName = folder;
  editors.forget();
  await Promise.all([loadContentFiles(), editors.loadSchedule()]);
}

async function loadContentFiles() {
  if (!$('content-folder').value) return;
  const response = await api('GET', contentPath('files'));
  const body = $('content-body');
  body.textContent = '';
  if (!response.ok) { const found = await refusalOf(response); say('content-message', () => words(found), true); return; }
  const files = (await response.json()).files || [];
  editors.takeFiles(files);
  for (const f of files) {
    const row = body.insertRow();
    cell(row, f.name, t('file'));
    cell(row, kindWords(f.kind, lang), t('kind'));
    cell(row, Number(f.size).toLocaleString(lang === 'vi' ? 'vi-VN' : 'en-GB') + ' B', t('size'));
    cell(row, clockText(new Date(f.mtime * 1000)), t('time'));
    const actions = cell(row, '', t('actions'));
    actions.className = 'actions';
    if (f.kind === 'news') {
      const open = smallButton('open', () => openContent(f.name));
      open.setAttribute('aria-label', t('open') + ' ' + f.name);
      actions.append(open);
    }
  }
}

async function openContent(name) {
  if (name) $('content-name').value = name;
  const file = $('content-name').value.trim();
  if (!file) { say('content-edit-message', () => t('noName'), true); return; }
  const response = await api('GET', contentPath('news/' + encodeURIComponent(file)));
  if (!response.ok) {
    const found = await refusalOf(response);
    if (found.code === 'no_such_file') found.values = { ...found.values, name: file };
    say('content-edit-message', () => t('notDone', words(found)), true);
    return;
  }
  $('content-text').value = toEditor(await response.text());
  contentPreview.hide();
  $('content-pages').textContent = '';
  say('content-edit-message', () => t('opened', file));
}

// The editor's text as it is saved and previewed: its last page ended.
function contentText() {
  const text = fromEditor($('content-text').value);
  return endsPage(text) ? text : text + '\u001a';
}

async function saveContent() {
  const name = $('content-name').value.trim();
  if (!name) { say('content-edit-message', () => t('noName'), true); return; }
  const text = contentText();
  if (text !== fromEditor($('content-text').value)) $('content-text').value = toEditor(text);
  const response = await api('PUT', contentPath('news/' + encodeURIComponent(name)), text, 'text/plain; charset=utf-8');
  await sayAnswer('content-edit-message', response, name);
  loadContentFiles();
}

// The draft's news text as the folder's boards will show it, every page, as on a board's console.
const contentPreview = previewPager({ box: 'content-preview-box', img: 'content-picture', before: 'content-before',
  after: 'content-after', page: 'content-page' }, 'content-edit-message');
async function previewContent() {
  const name = $('content-name').value.trim();
  say('content-edit-message', () => t('previewing'));
  const preview = await drawPreview(contentPath('preview') + (name ? '?name=' + encodeURIComponent(name) : ''),
    contentPath('preview.png'), contentText(), name);
  if (preview.found) { say('content-edit-message', () => t('notDone', words(preview.found)), true); return; }
  // The board's count, which knows the pages a long text runs over as well as the marks.
  $('content-pages').textContent = t('pagesInfo', preview.pages, decimal(preview.seconds));
  contentPreview.show(preview);
}

async function publish() {
  const folder = $('content-folder').value;
  if (!folder || !await confirmFirst(t('askPublish', folder), 'publish')) return;
  const response = await api('POST', contentPath('publish'));
  if (!response.ok) { const found = await refusalOf(response); say('content-message', () => t('notDone', words(found)), true); return; }
  const answer = await response.json();
  const release = String(answer.release ?? ''), n = Array.isArray(answer.boards) ? answer.boards.length : 0;
  say('content-message', () => answer.unchanged ? t('unchangedRelease', release) : t('published', release, n));
}

// ---------------------------------------------------------------- start

function showTab(name) {
  fleet.tab = name;
  document.querySelectorAll('#tabs button').forEach((b) => {
    if (b.dataset.tab === name || (name === 'detail' && b.dataset.tab === 'boards')) b.setAttribute('aria-current', 'page');
    else b.removeAttribute('aria-current');
  });
  document.querySelectorAll('.screen').forEach((s) => { s.hidden = s.id !== name; });
  if (name !== 'detail') fleet.detail = null;
  if (name === 'content') loadFolders();
}

function loggedIn(info) {
  $('emergency-open').hidden = info.role !== 'operator';
  showTab('boards');
  refresh();
  follow();
}
function loggedOut() {
  unfollow();
  fleet.streamDown = null;
  renderBanner();
}

function wire() {
  document.querySelectorAll('#tabs button').forEach((b) => { b.onclick = () => showTab(b.dataset.tab); });
  for (const id of ['filter-group', 'filter-state', 'filter-health']) $(id).onchange = renderGrid;
  $('view').onchange = () => { fleet.view = $('view').value; renderGrid(); };
  $('detail-back').onclick = () => showTab('boards');
  $('picture-ask').onclick = askPicture;
  $('command-form').onsubmit = commandForm;
  document.querySelectorAll('input[name=target]').forEach((r) => { r.onchange = showTargetChoice; });
  $('command-what').onchange = showTargetChoice;
  $('emergency-open').onclick = openEmergency;
  $('emergency-text').oninput = alertAsTyped.soon;
  $('emergency-group').onchange = () => { if ($('emergency-text').value.trim()) alertAsTyped.now(); };
  $('emergency').onclose = alertAsTyped.cancel;
  $('emergency-send').onclick = () => sendEmergency('alert');
  $('emergency-end').onclick = () => sendEmergency('alert-off');
  $('emergency-close').onclick = () => $('emergency').close();
  $('report-show').onclick = loadReport;
  $('content-folder').onchange = () => { contentPreview.hide(); openFolder(); };
  $('content-preview').onclick = previewContent;
  $('content-open').onclick = () => openContent();
  $('content-save').onclick = saveContent;
  $('content-publish').onclick = publish;
  $('content-page-end').onclick = () => {
    const area = $('content-text');
    area.setRangeText(PAGE_END, area.selectionStart, area.selectionEnd, 'end');
    area.focus();
  };
  $('confirm-yes').onclick = () => $('confirm').close('yes');
  $('confirm-no').onclick = () => $('confirm').close('no');
  // A small screen gets the list, a large one the grid, until the operator chooses.
  if (window.matchMedia('(max-width: 600px)').matches) fleet.view = 'list';
}

onPage({ loggedIn, loggedOut, texts: () => { editors.render(); fillChoices(); renderGrid(); if (fleet.detail) renderDetail(fleet.boards.get(fleet.detail)); renderBanner(); showTargetChoice(); alertPreview.render(); contentPreview.render(); } });
wire();
startPage();
