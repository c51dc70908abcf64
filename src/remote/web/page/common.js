'use strict';
// What the pages of both consoles (a board's and the fleet's) share, loaded before each page's
// own script: the table of words and the language switch, the words of the services' refusal
// codes, the log-in and the session, live regions, requests with the CSRF token, the event
// stream, the board's code page and page ends, and the helpers that put values from outside into
// the page as text only (textContent, never markup). A page adds its own words with addTexts and
// its own codes with addErrors, and tells what to do on a log-in, a log-out and a language
// switch with onPage.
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
// A page's own words beside these (the same keys in both languages).
function addTexts(more) { for (const language of ['vi', 'en']) Object.assign(TEXTS[language], more[language]); }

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
  no_board_folder: { vi: (v) => 'Thư mục của bảng tin không còn nữa' + (v.folder ? ' (' + v.folder + ')' : '') + ': không đọc, không ghi gì',
                     en: (v) => 'The board\'s folder is gone' + (v.folder ? ' (' + v.folder + ')' : '') + ': nothing was read or written' },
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

// A page's own refusal codes beside these, each worded in both languages from its values.
function addErrors(more) { Object.assign(ERRORS, more); }

// The language: the one chosen on this browser, else the browser's own when it is English.
function firstLanguage() {
  const chosen = localStorage.getItem('kovane-lang');
  if (chosen === 'vi' || chosen === 'en') return chosen;
  const wanted = (navigator.languages && navigator.languages[0]) || navigator.language || 'vi';
  return wanted.toLowerCase().startsWith('en') ? 'en' : 'vi';
}
let lang = firstLanguage();
// Who is logged in; the token goes with every write.
const session = { csrf: '', role: '', user: '', open: false, loginWait: 0, loginTimer: null };
// What the page does on a log-in (with the session's answer), a log-out and a language switch.
const pageHooks = { loggedIn: () => {}, loggedOut: () => {}, texts: () => {} };
function onPage(hooks) { Object.assign(pageHooks, hooks); }
const said = {};  // each live region's words, made again in the other language on a switch
const $ = (id) => document.getElementById(id);
const t = (key, ...values) => {
  const v = TEXTS[lang][key];
  if (typeof v === 'function') return v(...values);
  return v === undefined ? key : v;
};
const words = (found) => wordsOf(found, lang);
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
  pageHooks.texts();
  sayAgain();
}
function switchLanguage() {
  lang = lang === 'vi' ? 'en' : 'vi';
  localStorage.setItem('kovane-lang', lang);
  applyTexts();
}

async function api(method, path, body, type, timeoutMs) {
  const headers = {};
  if (method !== 'GET') headers['X-CSRF-Token'] = session.csrf;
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
  if (!session.role) { $('who').textContent = ''; return; }
  const role = t(session.role === 'operator' ? 'operator' : 'viewer');
  $('who').textContent = session.user ? session.user + ' (' + role + ')' : role;
}

// The log-in form in place of the console (a session ended, or none yet).
function showLogin() {
  pageHooks.loggedOut();
  session.role = '';
  $('console').hidden = true;
  $('logout').hidden = true;
  $('login').hidden = false;
  showWho();
}

// The console for the session the server answered: {csrf, role, user, open}. A viewer is not
// offered what only an operator may do (class "operator").
function showConsole(info) {
  session.csrf = info.csrf || '';
  session.role = info.role;
  session.user = info.user || '';
  session.open = !!info.open;
  $('login').hidden = true;
  $('console').hidden = false;
  $('logout').hidden = session.open;
  document.body.classList.toggle('viewer', info.role !== 'operator');
  showWho();
  pageHooks.loggedIn(info);
}

function loginCountdown(seconds) {
  clearInterval(session.loginTimer);
  session.loginWait = seconds;
  const submit = $('login').querySelector('button[type=submit]');
  const tick = () => {
    if (session.loginWait <= 0) {
      clearInterval(session.loginTimer);
      submit.disabled = false;
      say('login-message', null);
      return;
    }
    submit.disabled = true;
    const left = session.loginWait;
    say('login-message', () => t('waitLogin', left), true);
    session.loginWait--;
  };
  tick();
  session.loginTimer = setInterval(tick, 1000);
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
  session.csrf = '';
  showLogin();
}

// The language, log-in and log-out wired, then the console or the log-in form as the session
// stands.
async function startPage() {
  $('lang').onclick = switchLanguage;
  $('login').onsubmit = login;
  $('logout').onclick = logout;
  applyTexts();
  const response = await api('GET', '/api/session');
  if (response.ok) showConsole(await response.json()); else showLogin();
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

// A table cell holding text, labelled for the narrow screen's cards.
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

// An element with its text, never markup: values from boards and files go in this way only.
function element(tag, text, className) {
  const el = document.createElement(tag);
  if (text !== undefined && text !== null) el.textContent = String(text);
  if (className) el.className = className;
  return el;
}

// An event stream the browser opens again by itself after a drop. `on` maps event names to
// handlers of the parsed data ('message' for unnamed events); data that is no JSON is left
// out. `trouble(stream)` hears of each error: a stream whose readyState is CLOSED will not come
// back (the answer was no stream).
function eventStream(path, on, trouble) {
  const stream = new EventSource(path);
  for (const [name, handle] of Object.entries(on)) {
    stream.addEventListener(name, (event) => {
      let data = null;
      try { data = JSON.parse(event.data); } catch (e) { data = null; }
      if (data !== null) handle(data);
    });
  }
  stream.onerror = () => trouble(stream);
  return stream;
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

// ---------------------------------------------------------------- previews

// The board's own renderer draws every page of a text at once: `path` takes the text, the
// server keeps the pages for this session, and `picture` serves each by its number (from 1).
// `name`: the news file's name, which the pages' control board shows as the board will (none
// for an alert's, which shows the alert's own).
async function drawPreview(path, picture, text, name) {
  const response = await api('POST', path, text, 'text/plain; charset=utf-8');
  if (!response.ok) return { found: await refusalOf(response) };
  const answer = await response.json();
  return { pages: answer.pages, kept: answer.kept, seconds: answer.seconds, stamp: Date.now(), name: name || '', picture };
}
// "NAME: page K of N", or "Page K of N" for a text not named.
function previewLabel(preview, k) {
  return preview.name ? t('previewOfFile', preview.name, k, preview.pages) : t('previewOf', k, preview.pages);
}

// A preview shown a page at a time. `ids`: the figure (box), its picture (img), the buttons
// before and after and the caption (page); each page turned to is said in the live region
// `where`. Only the pages the server kept can be turned to.
function previewPager(ids, where) {
  const pager = { preview: null, at: 0 };
  pager.render = () => {
    const preview = pager.preview;
    const label = preview && preview.kept ? previewLabel(preview, pager.at + 1) : '';
    $(ids.page).textContent = label;
    $(ids.img).alt = label ? t('previewAlt') + ': ' + label : t('previewAlt');
    $(ids.before).disabled = !preview || pager.at <= 0;
    $(ids.after).disabled = !preview || pager.at >= preview.kept - 1;
  };
  pager.turn = (k) => {
    const preview = pager.preview;
    if (!preview || !preview.kept) return;
    pager.at = Math.max(0, Math.min(k, preview.kept - 1));
    // The page's policy allows no data: pictures: each page is the server's.
    $(ids.img).src = preview.picture + '?page=' + (pager.at + 1) + '&n=' + preview.stamp;
    $(ids.box).hidden = false;
    pager.render();
    say(where, () => previewLabel(preview, pager.at + 1));
  };
  pager.show = (preview) => { pager.preview = preview; pager.turn(0); };
  pager.hide = () => { pager.preview = null; pager.at = 0; $(ids.box).hidden = true; pager.render(); };
  $(ids.before).onclick = () => pager.turn(pager.at - 1);
  $(ids.after).onclick = () => pager.turn(pager.at + 1);
  return pager;
}

// A preview drawn as one types: once typing pauses for `pauseMs`, one drawing at a time, and
// the text drawn is always the latest (the server keeps one preview of a kind a session, so
// drawings must not overtake one another).
function previewAsTyped(draw, pauseMs) {
  let timer = null, busy = false, again = false;
  const run = async () => {
    clearTimeout(timer);
    if (busy) { again = true; return; }
    busy = true;
    try { await draw(); } finally { busy = false; }
    if (again) { again = false; run(); }
  };
  return { soon: () => { clearTimeout(timer); timer = setTimeout(run, pauseMs); }, now: run, cancel: () => { clearTimeout(timer); again = false; } };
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
