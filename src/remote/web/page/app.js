'use strict';
// The console's page: log-in, the board at a glance, its editors, the library and the journal.
// Every text shown comes from TEXTS or from the refusal table below, in the language chosen;
// values from the board are put in with textContent only.
const TEXTS = {
  vi: {
    login: 'Đăng nhập', logout: 'Đăng xuất', name: 'Tên', password: 'Mật khẩu', other: 'English',
    screens: 'Các màn hình', board: 'Bảng tin', news: 'Bản tin', programme: 'Chương trình', schedule: 'Lịch',
    settings: 'Cài đặt', alert: 'Tin khẩn', library: 'Thư viện', journal: 'Nhật ký phát',
    operator: 'người điều hành', viewer: 'người xem', screenAlt: 'Màn hình của bảng tin lúc này',
    previewAlt: 'Trang xem trước như bảng tin sẽ hiện', stop: 'Ngưng', start: 'Chạy', next: 'Trang sau',
    keys: 'Phím (tên, cách nhau bằng dấu cách)', typed: 'Chữ gõ vào', press: 'Nhấn',
    file: 'Tệp', open: 'Mở', newsText: 'Nội dung (UTF-8; ␚ là chỗ ngắt trang)', pageEnd: 'Ngắt trang ␚',
    preview: 'Xem trước', save: 'Lưu', delete: 'Xoá', cancel: 'Thôi',
    flow: 'Trang cuối chảy sang tệp sau (không ngắt trang ở cuối)', pageBefore: '◀ Trang trước',
    pageAfter: 'Trang sau ▶', previewNote: 'Mỗi trang được vẽ riêng bằng chính bộ vẽ của bảng tin, với cỡ chữ và màu đang dùng.',
    programmeFile: 'Tệp chương trình', fromLibrary: 'Bản tin trong thư viện', add: 'Thêm', up: 'Lên', down: 'Xuống',
    remove: 'Bỏ', missing: 'không có tệp này', rules: 'Các dòng lịch',
    scheduleHelp: 'Mỗi dòng: ngày (T2-T6, CN, Mon-Fri, *) giờ (07:00-11:30) chương trình (hay - để tắt màn hình); default chương trình. Dòng đầu tiên khớp sẽ chạy.',
    week: 'Tuần theo lịch (dòng trên cùng khớp sẽ chạy)', hour: 'Giờ', dark: 'tắt', none: 'không có',
    days: ['CN', 'T2', 'T3', 'T4', 'T5', 'T6', 'T7'],
    settingsFile: 'Tệp cài đặt', magnification: 'Cỡ chữ (1-8)', pageTime: 'Thời gian mỗi trang (giây)',
    textColour: 'Màu chữ', backgroundColour: 'Màu nền', looks: 'Chữ sẽ trông như sau:',
    alertText: 'Nội dung tin khẩn', showNow: 'Hiện ngay', endAlert: 'Kết thúc',
    dropHere: 'Kéo thả các tệp bản tin vào đây (UTF-8 hay bảng mã của bảng tin), hoặc', chooseFiles: 'Chọn tệp…',
    kind: 'Loại', size: 'Cỡ', time: 'Giờ', words: 'Mở đầu', pages: 'Số trang', usedBy: 'Trong chương trình',
    actions: 'Việc', day: 'Ngày', show: 'Xem', exportCsv: 'Xuất CSV', page: 'Trang', stood: 'Đứng (giây)',
    newer: '◀ Mới hơn', older: 'Cũ hơn ▶',
    mode: 'Chế độ', runs: 'Đang phát', newsFile: 'Bản tin', pageOf: 'Trang', countdown: 'Còn lại',
    scheduleRule: 'Luật lịch', nextChange: 'Đổi tiếp theo', alertNow: 'Tin khẩn', version: 'Phiên bản', uptime: 'Đã chạy', problem: 'Sự cố',
    folder: 'Thư mục', look: 'Cách hiện', pictureAt: 'Hình lúc',
    // Sentences with values
    seconds: (n) => n + ' giây', pageN: (n) => 'trang ' + n,
    looksAs: (s) => 'cỡ ' + s.size + ', ' + s.seconds + ' giây mỗi trang, chữ ' + s.fg + ' trên nền ' + s.bg,
    offline: (time) => 'Mất liên lạc với bảng tin. ' + (time ? 'Hình cuối lúc ' + time + '. ' : '') + 'Đang thử lại…',
    waitLogin: (n) => 'Sai quá nhiều lần; thử lại sau ' + n + ' giây', loggingIn: 'Đang đăng nhập…',
    done: 'Xong', sent: (what) => 'Đã gửi: ' + what, saved: (name) => 'Đã lưu ' + name,
    savedWith: (name, notes) => 'Đã lưu ' + name + '. Lưu ý: ' + notes, notSaved: (why) => 'Không lưu được: ' + why,
    opened: (name) => 'Đã mở ' + name, deleted: (name) => 'Đã xoá ' + name, notDone: (why) => 'Không làm được: ' + why,
    askReplace: (name) => 'Đã có tệp ' + name + '. Ghi đè bằng tệp tải lên?', replace: 'Ghi đè',
    exported: (name) => 'Đã xuất ' + name,
    askDelete: (name) => 'Xoá hẳn tệp ' + name + '? Không lấy lại được.', kept: (name) => 'Không xoá ' + name,
    pagesInfo: (n, s) => n + ' trang; cả tệp đứng khoảng ' + s + ' giây',
    previewOf: (k, n) => 'Trang ' + k + ' / ' + n, previewing: 'Đang vẽ trang…',
    previewOfFile: (name, k, n) => name + ': trang ' + k + ' / ' + n,
    uploaded: (names) => 'Đã tải lên ' + names, uploadRefused: (name, why) => name + ': ' + why,
    badName: 'tên chỉ gồm chữ, số, dấu chấm, _ và -, tối đa 64 ký tự, đuôi .TXT',
    codePageFile: 'bảng mã của bảng tin', utf8File: 'UTF-8',
    entries: (n, from, to) => n ? 'Dòng ' + from + '–' + to + ' trong ' + n : 'Không có dòng nào',
    journalPage: (k, n) => 'Trang ' + k + ' / ' + n, programmeOf: (n) => n + ' bản tin',
    alertOn: 'Tin khẩn đang được đặt: bảng tin hiện nó thay cho chương trình.', alertOff: 'Không có tin khẩn.',
    alertShown: 'Đã đặt tin khẩn: bảng tin hiện nó từ lần ngắt trang tới.', alertEnded: 'Đã kết thúc tin khẩn.',
    alertEmpty: 'Hãy viết nội dung tin khẩn trước', noName: 'Hãy nhập tên tệp', moved: (name, k) => name + ': vị trí ' + k,
    removed: (name) => 'Đã bỏ ' + name, added: (name) => 'Đã thêm ' + name, scheduleOk: 'Lịch đúng cú pháp',
    colours: ['đen', 'xanh dương', 'xanh lá', 'xanh lơ', 'đỏ', 'tím', 'nâu', 'xám nhạt', 'xám đậm', 'xanh dương nhạt',
              'xanh lá nhạt', 'xanh lơ nhạt', 'đỏ nhạt', 'tím nhạt', 'vàng', 'trắng'],
    hoursMinutes: (h, m) => (h ? h + ' giờ ' : '') + m + ' phút', daysHours: (d, h) => d + ' ngày ' + h + ' giờ',
  },
  en: {
    login: 'Log in', logout: 'Log out', name: 'Name', password: 'Password', other: 'Tiếng Việt',
    screens: 'Screens', board: 'Board', news: 'News', programme: 'Programme', schedule: 'Schedule',
    settings: 'Settings', alert: 'Emergency', library: 'Library', journal: 'Proof of play',
    operator: 'operator', viewer: 'viewer', screenAlt: 'The board\'s screen now',
    previewAlt: 'A page previewed as the board will show it', stop: 'Stop', start: 'Start', next: 'Next page',
    keys: 'Keys (names, separated by spaces)', typed: 'Text typed', press: 'Press',
    file: 'File', open: 'Open', newsText: 'Text (UTF-8; ␚ marks a page end)', pageEnd: 'Page end ␚',
    preview: 'Preview', save: 'Save', delete: 'Delete', cancel: 'Cancel',
    flow: 'Let the last page flow into the next file (no page end at the end)', pageBefore: '◀ Page before',
    pageAfter: 'Page after ▶', previewNote: 'Each page is drawn on its own by the board\'s own renderer, with the magnification and colours in use.',
    programmeFile: 'Programme file', fromLibrary: 'News file from the library', add: 'Add', up: 'Up', down: 'Down',
    remove: 'Remove', missing: 'no such file', rules: 'Schedule lines',
    scheduleHelp: 'Each line: days (Mon-Fri, Sun, T2-T6, *) window (07:00-11:30) programme (or - for a dark screen); default programme. The first line that holds runs.',
    week: 'The week by the schedule (the topmost line that holds runs)', hour: 'Hour', dark: 'dark', none: 'none',
    days: ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'],
    settingsFile: 'Settings file', magnification: 'Magnification (1-8)', pageTime: 'Page time (seconds)',
    textColour: 'Text colour', backgroundColour: 'Background colour', looks: 'The text will look like this:',
    alertText: 'Emergency message', showNow: 'Show now', endAlert: 'End',
    dropHere: 'Drop news files here (UTF-8 or the board\'s code page), or', chooseFiles: 'Choose files…',
    kind: 'Kind', size: 'Size', time: 'Time', words: 'First words', pages: 'Pages', usedBy: 'In programmes',
    actions: 'Actions', day: 'Day', show: 'Show', exportCsv: 'Export CSV', page: 'Page', stood: 'Stood (s)',
    newer: '◀ Newer', older: 'Older ▶',
    mode: 'Mode', runs: 'Programme', newsFile: 'News file', pageOf: 'Page', countdown: 'Left',
    scheduleRule: 'Schedule rule', nextChange: 'Next change', alertNow: 'Emergency', version: 'Version', uptime: 'Running for', problem: 'Problem',
    folder: 'Folder', look: 'Look', pictureAt: 'Picture at',
    seconds: (n) => n + ' s', pageN: (n) => 'page ' + n,
    looksAs: (s) => 'size ' + s.size + ', ' + s.seconds + ' s a page, ' + s.fg + ' text on ' + s.bg,
    offline: (time) => 'The board cannot be reached. ' + (time ? 'Last picture at ' + time + '. ' : '') + 'Trying again…',
    waitLogin: (n) => 'Too many failed log-ins; try again in ' + n + ' s', loggingIn: 'Logging in…',
    done: 'Done', sent: (what) => 'Sent: ' + what, saved: (name) => 'Saved ' + name,
    savedWith: (name, notes) => 'Saved ' + name + '. Note: ' + notes, notSaved: (why) => 'Not saved: ' + why,
    opened: (name) => 'Opened ' + name, deleted: (name) => 'Deleted ' + name, notDone: (why) => 'Not done: ' + why,
    askReplace: (name) => name + ' exists. Replace it with the uploaded file?', replace: 'Replace',
    exported: (name) => 'Exported ' + name,
    askDelete: (name) => 'Delete the file ' + name + ' for good? It cannot be brought back.', kept: (name) => name + ' kept',
    pagesInfo: (n, s) => n + (n === 1 ? ' page' : ' pages') + '; the file stands about ' + s + ' s',
    previewOf: (k, n) => 'Page ' + k + ' of ' + n, previewing: 'Drawing the page…',
    previewOfFile: (name, k, n) => name + ': page ' + k + ' of ' + n,
    uploaded: (names) => 'Uploaded ' + names, uploadRefused: (name, why) => name + ': ' + why,
    badName: 'a name holds letters, digits, dot, _ and - only, at most 64, ending in .TXT',
    codePageFile: 'the board\'s code page', utf8File: 'UTF-8',
    entries: (n, from, to) => n ? 'Lines ' + from + '–' + to + ' of ' + n : 'No lines',
    journalPage: (k, n) => 'Page ' + k + ' of ' + n, programmeOf: (n) => n + ' news files',
    alertOn: 'An emergency message is set: the board shows it in place of the programme.', alertOff: 'No emergency message.',
    alertShown: 'Emergency message set: the board shows it from the next page end.', alertEnded: 'Emergency message ended.',
    alertEmpty: 'Write the emergency message first', noName: 'Give a file name', moved: (name, k) => name + ': place ' + k,
    removed: (name) => 'Removed ' + name, added: (name) => 'Added ' + name, scheduleOk: 'The schedule reads well',
    colours: ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey', 'dark grey', 'light blue',
              'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'white'],
    hoursMinutes: (h, m) => (h ? h + ' h ' : '') + m + ' min', daysHours: (d, h) => d + ' d ' + h + ' h',
  },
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
  no_such_page: { vi: (v) => 'Bản xem trước không có trang ' + v.page + ' (giữ ' + v.kept + ' trong ' + v.pages + ' trang)',
                  en: (v) => 'The preview has no page ' + v.page + ' (it keeps ' + v.kept + ' of ' + v.pages + ')' },
};

// The code and values of a server's answer; its English message where the page knows no such
// code (a newer board's), else its status line.
function codeOf(answer, response) {
  if (answer && typeof answer.error === 'string' && ERRORS[answer.error]) return { code: answer.error, values: answer };
  const text = answer && typeof answer.message === 'string' ? answer.message : '';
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

// The language: the one chosen on this browser, else the browser's own when it is English.
function firstLanguage() {
  const chosen = localStorage.getItem('kovane-lang');
  if (chosen === 'vi' || chosen === 'en') return chosen;
  const wanted = (navigator.languages && navigator.languages[0]) || navigator.language || 'vi';
  return wanted.toLowerCase().startsWith('en') ? 'en' : 'vi';
}
let lang = firstLanguage();
const state = {
  csrf: '', role: '', status: null, statusAt: 0, lastPicture: -1, pictureAt: null, failures: 0, pollTimer: null, stream: null, silenceTimer: null,
  files: [], details: {}, prog: [], journal: [], journalTotal: 0, journalPage: 0, week: null, preview: null, previewAt: 0,
  alert: null, schedule: null, tab: 'board', loginWait: 0, loginTimer: null,
};
const said = {};  // each live region's words, made again in the other language on a switch
const $ = (id) => document.getElementById(id);
const t = (key, ...values) => {
  const v = TEXTS[lang][key];
  if (typeof v === 'function') return v(...values);
  return v === undefined ? key : v;
};
const words = (found) => wordsOf(found, lang);
const POLL_MS = 1000;
const STATUS_TIMEOUT_MS = 4000;
const STREAM_SILENCE_MS = 12000;
const JOURNAL_PAGE_ROWS = 25;
const MAX_DETAILED_FILES = 300;
const ALERT_NEWS = 'KHAN CAP';

// One way of writing a time everywhere: YYYY-MM-DD HH:MM:SS, local.
const two = (n) => String(n).padStart(2, '0');
function clockText(date) {
  return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + ' ' +
    two(date.getHours()) + ':' + two(date.getMinutes()) + ':' + two(date.getSeconds());
}
const journalTime = (text) => String(text || '').replace('T', ' ').slice(0, 19);
const baseName = (path) => String(path || '').split('/').pop();
const validName = (name) => /^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$/.test(name);
const kindOfName = (name) => /\.ct$/i.test(name) ? 'programme' : /\.dc$/i.test(name) ? 'settings' : /\.txt$/i.test(name) ? 'news' : 'other';
const decimal = (n) => (Math.round(n * 10) / 10).toLocaleString(lang === 'vi' ? 'vi-VN' : 'en-GB');

// A live region's words, kept as a maker so that the language switch says them again.
function say(id, make, bad) {
  said[id] = { make, bad };
  const el = $(id);
  el.textContent = make ? make() : '';
  el.classList.toggle('bad', !!bad);
}
function sayAgain() {
  for (const [id, s] of Object.entries(said)) if (s.make) $(id).textContent = s.make();
}

function applyTexts() {
  document.documentElement.lang = lang;
  document.querySelectorAll('[data-t]').forEach((el) => { el.textContent = t(el.dataset.t); });
  document.querySelectorAll('[data-t-label]').forEach((el) => el.setAttribute('aria-label', t(el.dataset.tLabel)));
  document.querySelectorAll('[data-t-alt]').forEach((el) => { el.alt = t(el.dataset.tAlt); });
  $('lang').textContent = t('other');
  $('lang').lang = lang === 'vi' ? 'en' : 'vi';
  showWho();
  fillSwatches();
  sayAgain();
  renderAll();
}

async function api(method, path, body, type, timeoutMs) {
  const headers = {};
  if (method !== 'GET') headers['X-CSRF-Token'] = state.csrf;
  if (body !== undefined) headers['Content-Type'] = type || 'application/json';
  const init = { method, headers, credentials: 'same-origin', cache: 'no-store' };
  if (body !== undefined) init.body = (type || typeof body !== 'object') ? body : JSON.stringify(body);
  let timer = null;
  if (timeoutMs) {
    const abort = new AbortController();
    init.signal = abort.signal;
    timer = setTimeout(() => abort.abort(), timeoutMs);
  }
  try {
    const response = await fetch(path, init);
    if (response.status === 401 && path !== '/login') showLogin();
    return response;
  } finally {
    if (timer) clearTimeout(timer);
  }
}

// The refusal of an answer as a code and its values (see codeOf).
async function refusalOf(response) {
  let answer = null;
  try { answer = await response.json(); } catch (e) { answer = null; }
  return codeOf(answer, response);
}

// What a save answered, said where it was asked: saved (with the notes the server added), or why not.
async function sayAnswer(id, response, name) {
  if (!response.ok) {
    const found = await refusalOf(response);
    say(id, () => t('notSaved', words(found)), true);
    return found;
  }
  let notes = [];
  try { notes = (await response.json()).warnings || []; } catch (e) { notes = []; }
  const found = notes.map((n) => codeOf(n, null));
  say(id, () => found.length ? t('savedWith', name, found.map(words).join('; ')) : t('saved', name));
  return null;
}

// A question before what cannot be undone; true when the operator says yes.
function confirmFirst(question, yesKey) {
  const dialog = $('confirm');
  $('confirm-text').textContent = question;
  $('confirm-yes').textContent = t(yesKey || 'delete');
  dialog.returnValue = '';
  dialog.showModal();
  $('confirm-no').focus();
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'), { once: true });
  });
}

// ---------------------------------------------------------------- log-in and screens

function showWho() {
  if (!state.role) { $('who').textContent = ''; return; }
  const role = t(state.role === 'operator' ? 'operator' : 'viewer');
  $('who').textContent = state.user ? state.user + ' (' + role + ')' : role;
}

function showLogin() {
  stopPolling();
  state.role = '';
  $('console').hidden = true;
  $('logout').hidden = true;
  $('login').hidden = false;
  setOffline(false);
  showWho();
}

function showConsole(info) {
  state.csrf = info.csrf || '';
  state.role = info.role;
  state.user = info.user || '';
  $('login').hidden = true;
  $('console').hidden = false;
  $('logout').hidden = info.open;
  document.body.classList.toggle('viewer', info.role !== 'operator');
  showWho();
  state.lastPicture = -1;
  showTab('board');
  startPolling();
  loadFiles();
  if (info.role === 'operator') { loadSchedule(); loadAlert(); }
}

function showTab(name) {
  state.tab = name;
  document.querySelectorAll('#tabs button').forEach((b) => {
    if (b.dataset.tab === name) b.setAttribute('aria-current', 'page'); else b.removeAttribute('aria-current');
  });
  document.querySelectorAll('.screen').forEach((s) => { s.hidden = s.id !== name; });
  if (name === 'library') loadFiles(true);
  if (name === 'journal') loadJournal(0);
  if (name === 'schedule') renderWeek();
}

function loginCountdown(seconds) {
  clearInterval(state.loginTimer);
  state.loginWait = seconds;
  const submit = $('login').querySelector('button[type=submit]');
  const tick = () => {
    if (state.loginWait <= 0) {
      clearInterval(state.loginTimer);
      submit.disabled = false;
      say('login-message', null);
      return;
    }
    submit.disabled = true;
    const left = state.loginWait;
    say('login-message', () => t('waitLogin', left), true);
    state.loginWait--;
  };
  tick();
  state.loginTimer = setInterval(tick, 1000);
}

async function login(event) {
  event.preventDefault();
  say('login-message', () => t('loggingIn'));
  const response = await api('POST', '/login', { name: $('login-name').value, password: $('login-password').value });
  $('login-password').value = '';
  if (response.ok) { say('login-message', null); showConsole(await response.json()); return; }
  const found = await refusalOf(response);
  if (found.code === 'too_many_logins') { loginCountdown(found.values.wait); return; }
  if (response.status === 401 && !found.code) found.code = 'wrong_login';
  say('login-message', () => words(found), true);
}

async function logout() {
  await api('POST', '/logout');
  state.csrf = '';
  showLogin();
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
  if (document.hidden || !state.role) return;
  if (typeof EventSource !== 'function') { poll(); return; }
  const stream = new EventSource('/api/events');
  state.stream = stream;
  // The board says its status at least every 5 s: a stream silent much longer than that is a
  // board that stopped answering (a connection to a stopped process stays open).
  const silent = () => {
    clearTimeout(state.silenceTimer);
    state.silenceTimer = setTimeout(() => { if (state.stream === stream) setOffline(true); }, STREAM_SILENCE_MS);
  };
  silent();
  stream.onmessage = (event) => {
    let status = null;
    try { status = JSON.parse(event.data); } catch (e) { status = null; }
    if (!status) return;
    silent();
    takeStatus(status);
  };
  stream.onerror = () => {
    if (state.stream !== stream) return;
    // Closed for good: the answer was no stream. Else the browser connects again by itself;
    // a second failure in a row is a lost board.
    if (stream.readyState === EventSource.CLOSED) { state.stream = null; poll(); return; }
    if (++state.failures >= 2) setOffline(true);
  };
}
function stopPolling() {
  clearTimeout(state.pollTimer);
  state.pollTimer = null;
  clearTimeout(state.silenceTimer);
  if (state.stream) { state.stream.close(); state.stream = null; }
}
function pollLater() {
  clearTimeout(state.pollTimer);
  if (!document.hidden && state.role && !state.stream) state.pollTimer = setTimeout(poll, POLL_MS);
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
  if (!state.role || state.stream) return;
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
  if (newsChanged && state.role === 'operator') loadAlert();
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

function modeOf(status) {
  if (status.news === ALERT_NEWS) return 'alert';
  if (typeof status.schedule === 'string' && status.schedule.includes('(screen blank)')) return 'dark';
  return status.mode || '';
}

// The schedule rule in force, as the status record writes it, in the language shown.
function ruleWords(rule) {
  if (typeof rule !== 'string') return t('none');
  const vi = lang === 'vi';
  const what = (p) => p === '- (screen blank)' ? modeWords('dark', lang) : p;
  let m = /^line (\d+): (.*)$/.exec(rule);
  if (m) return (vi ? 'dòng ' : 'line ') + m[1] + ': ' + what(m[2]);
  m = /^default \(line (\d+)\): (.*)$/.exec(rule);
  if (m) return (vi ? 'mặc định (dòng ' : 'default (line ') + m[1] + '): ' + what(m[2]);
  if (rule.startsWith('no rule')) return vi ? 'không luật nào: chương trình của dòng lệnh' : 'no rule: the command line\'s programme';
  return rule;
}

function durationWords(seconds) {
  const s = Math.floor(seconds);
  const d = Math.floor(s / 86400), h = Math.floor((s % 86400) / 3600), m = Math.floor((s % 3600) / 60);
  return d ? t('daysHours', d, h) : t('hoursMinutes', h, m);
}

function colourName(n) { return t('colours')[n] || String(n); }

// The countdown of a running page wait, in tenths, run down by the browser's clock since the
// status came: the board tells of a page wait's countdown only now and then (see
// /api/events), and the status shown counts on by itself each second.
function countdownNow(s) {
  if (s.mode !== 'running') return s.countdown;
  return Math.max(0, s.countdown - Math.floor((Date.now() - state.statusAt) / 100));
}
const COUNTDOWN_MS = 1000;
setInterval(() => {
  if (state.role && state.status && state.status.mode === 'running' && state.tab === 'board' && !document.hidden) renderStatus();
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
// The pages a text's page ends make; blank space after the last end is no page.
function pagesOf(text) {
  const pages = text.split(/[\u001a\u0000]/);
  while (pages.length > 1 && /^[ \t\r\n]*$/.test(pages[pages.length - 1])) pages.pop();
  return pages;
}
function firstWords(text, count) {
  const w = text.replace(/[\u001a\u0000]/g, ' ').split(/\s+/).filter((x) => x !== '');
  return w.slice(0, count).join(' ') + (w.length > count ? ' …' : '');
}

// The board's code page as Unicode (0x80-0xFE in byte order, as the board's table holds them;
// a browser test holds this table to the board's converter byte by byte).
const CODE_PAGE_HIGH = Array.from(
  'áàảãạâấầẩẫậăắằẳẵặéèẻẽẹêếềểễệíìỉĩịóòỏõọôốồổỗộơớờởỡợúùủũụưứừửữự' +
  'ÁÀẢÃẠÂẤẦẨẪẬĂẮẰẲẴẶÉÈẺẼẸÊẾỀỂỄỆÍÌỈĨỊÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢÚÙỦŨỤƯỨỪỬỮỰÝỲỶỸỴ');
const CODE_PAGE_LETTERS = { 0x40: 'đ', 0x5e: 'Đ', 0x60: 'ý', 0x7b: 'ỳ', 0x7c: 'ỷ', 0x7d: 'ỹ', 0x7e: 'ỵ' };
function decodeCodePage(bytes) {
  let out = '';
  for (const b of bytes) {
    if (b < 0x20) out += String.fromCharCode(b);
    else if (CODE_PAGE_LETTERS[b]) out += CODE_PAGE_LETTERS[b];
    else if (b < 0x7f) out += String.fromCharCode(b);
    else out += CODE_PAGE_HIGH[b - 0x80] || '?';
  }
  return out;
}
// As the board decides: UTF-8 when the file starts with its byte order mark, or is well-formed
// UTF-8 with at least one letter beyond ASCII; plain ASCII is code page (@ is đ there).
function textOfUpload(bytes) {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) {
    return { text: new TextDecoder('utf-8').decode(bytes.subarray(3)), kind: 'utf8File' };
  }
  if (bytes.some((b) => b >= 0x80)) {
    try { return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), kind: 'utf8File' }; } catch (e) { /* code page */ }
  }
  return { text: decodeCodePage(bytes), kind: 'codePageFile' };
}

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

// The board's own renderer draws every page of the text at once; the server keeps the pages
// for this session and serves each by its number.
// `name`: the news file's name, which the pages' control board shows as the board will (the
// alert's own name when `alert`).
async function previewText(text, name, alert) {
  const query = alert ? '?alert=1' : name ? '?name=' + encodeURIComponent(name) : '';
  const response = await api('POST', '/api/preview' + query, text, 'text/plain; charset=utf-8');
  if (!response.ok) return { found: await refusalOf(response) };
  const answer = await response.json();
  return { pages: answer.pages, kept: answer.kept, seconds: answer.seconds, stamp: Date.now(), name: alert ? '' : name };
}
// "NAME: page K of N", or "Page K of N" for a text not named yet.
function previewLabel(preview, k) {
  return preview.name ? t('previewOfFile', preview.name, k, preview.pages) : t('previewOf', k, preview.pages);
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
  say('news-message', () => previewLabel(preview, at + 1));
}
function renderPreviewPager() {
  const preview = state.preview;
  const n = preview ? preview.pages : 0;
  $('preview-page').textContent = n ? previewLabel(preview, state.previewAt + 1) : '';
  $('preview').alt = n ? t('previewAlt') + ': ' + previewLabel(preview, state.previewAt + 1) : t('previewAlt');
  $('preview-before').disabled = state.previewAt <= 0;
  $('preview-after').disabled = !preview || state.previewAt >= preview.kept - 1;
}
async function previewNews() {
  say('news-message', () => t('previewing'));
  const preview = await previewText(textToSave(), $('news-name').value.trim());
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
  if (detailed && state.role === 'operator') await loadDetails();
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

function cell(row, text, label) {
  const td = row.insertCell();
  td.textContent = text;
  td.dataset.label = label;
  return td;
}

function smallButton(key, onclick, danger) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = t(key);
  if (danger) b.className = 'danger';
  b.onclick = onclick;
  return b;
}

function renderFiles() {
  const body = $('files-body');
  body.textContent = '';
  const operator = state.role === 'operator';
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

function fillSelect(select, names) {
  const keep = select.value;
  select.textContent = '';
  for (const n of names) select.add(new Option(n, n));
  if (names.includes(keep)) select.value = keep;
}
function fillList(list, names) {
  list.textContent = '';
  for (const n of names) list.append(new Option(n, n));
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

// The schedule as the board's own reader reads it (POST /api/schedule/check): each rule's
// weekdays, its window in minutes (an end not after the start crosses midnight) and its
// programme, or - for a dark screen; the default line. The first rule that holds wins.
function scheduleOf(answer) {
  const target = (r) => ({ line: r.line, programme: r.blank ? '-' : r.programme });
  const rules = (answer.rules || []).map((r) => ({
    ...target(r), days: r.days.reduce((bits, d) => bits | (1 << d), 0), start: r.start, end: r.end,
  }));
  return { rules, fallback: answer.default ? target(answer.default) : null };
}
// The board's reader on the text: { schedule } or { found } (its refusal, with the line).
async function readSchedule(text) {
  const response = await api('POST', '/api/schedule/check', text, 'text/plain; charset=utf-8');
  if (response.ok) return { schedule: scheduleOf(await response.json()) };
  return { found: await refusalOf(response) };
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

// The week of the text last read by the board (state.week); nothing while it is refused.
function renderWeek() {
  const parsed = state.week;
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
  $('schedule-text').setAttribute('aria-invalid', parsed ? 'false' : 'true');
  if (!parsed) return;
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

// As one types: the board reads the text once typing pauses, and only the answer to the latest
// text is shown.
const SCHEDULE_PAUSE_MS = 400;
let scheduleTimer = null, scheduleAsked = 0;
function checkSchedule() {
  clearTimeout(scheduleTimer);
  scheduleTimer = setTimeout(checkScheduleNow, SCHEDULE_PAUSE_MS);
}
async function checkScheduleNow() {
  const text = $('schedule-text').value;
  const asked = ++scheduleAsked;
  const read = await readSchedule(text);
  if (asked !== scheduleAsked) return;
  showScheduleRead(text, read, false);
}
// The week and the words of a reading of text; `saving`: the answer of a save.
function showScheduleRead(text, read, saving) {
  state.week = read.schedule || null;
  renderWeek();
  if (read.schedule) {
    if (!saving) say('schedule-message', () => t('scheduleOk'));
    return;
  }
  const found = read.found;
  const quoted = found.values.line ? ' — «' + lineOf(text, found.values.line) + '»' : '';
  say('schedule-message', () => (saving ? t('notSaved', words(found)) : words(found)) + quoted, true);
}

async function loadSchedule() {
  const response = await api('GET', '/api/schedule');
  document.querySelector('[data-tab=schedule]').hidden = !response.ok;
  if (!response.ok) return;
  const text = await response.text();
  $('schedule-text').value = text;
  const read = await readSchedule(text);
  state.schedule = read.schedule || null;
  showScheduleRead(text, read, false);
  say('schedule-message', null);
}

async function saveSchedule() {
  clearTimeout(scheduleTimer);
  ++scheduleAsked;
  const text = $('schedule-text').value;
  const response = await api('PUT', '/api/schedule', text, 'text/plain; charset=utf-8');
  const found = await sayAnswer('schedule-message', response, t('schedule'));
  if (found) { showScheduleRead(text, { found }, true); return; }
  const read = await readSchedule(text);
  if (read.schedule) state.schedule = read.schedule;
  state.week = read.schedule || null;
  renderWeek();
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
  const preview = await previewText(text, '', true);
  if (preview.found) { say('alert-message', () => t('notDone', words(preview.found)), true); return; }
  $('alert-picture').src = previewPicture(preview, 0);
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
  renderProgramme();
  renderJournal();
  renderWeek();
  renderAlert();
  renderPreviewPager();
  if ($('news-text').value) showPageCount();
}

function wire() {
  $('lang').onclick = () => { lang = lang === 'vi' ? 'en' : 'vi'; localStorage.setItem('kovane-lang', lang); applyTexts(); };
  $('login').onsubmit = login;
  $('logout').onclick = logout;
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
  $('journal-load').onclick = () => loadJournal(0);
  $('journal-file').oninput = () => { clearTimeout(journalTimer); journalTimer = setTimeout(() => loadJournal(0), 300); };
  $('journal-csv').onclick = exportJournal;
  $('journal-before').onclick = () => loadJournal(state.journalPage - 1);
  $('journal-after').onclick = () => loadJournal(state.journalPage + 1);
  $('confirm-yes').onclick = () => $('confirm').close('yes');
  $('confirm-no').onclick = () => $('confirm').close('no');
  document.addEventListener('visibilitychange', () => { if (document.hidden) stopPolling(); else startPolling(); });
}

async function start() {
  wire();
  applyTexts();
  const response = await api('GET', '/api/session');
  if (response.ok) showConsole(await response.json()); else showLogin();
}

start();
