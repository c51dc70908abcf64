'use strict';
// The editors both consoles share, on common.js: a programme (its list of files, moved and
// removed by touch and keyboard, files added from the library, missing files marked), the
// schedule (its text beside a week view, read by the board's own reader as one types) and a
// settings file (magnification, page time, colours as swatches, a sample). One set of editors
// draws into the parts of one element of the page, found by their ids inside it, and asks the
// file routes under a prefix: '/api' on a board's console, '/api/content/FOLDER' on the
// fleet's. options: { root, prefix: () => path, saved: () => after a save, scheduleShown:
// (bool) => whether the schedule can be read at all }.
function makeEditors(options) {
  const root = options.root;
  const part = (id) => root.querySelector('#' + id);
  const path = (tail) => options.prefix() + '/' + tail;
  const saved = () => { if (options.saved) options.saved(); };
  const ed = { files: [], prog: [], progLoaded: false, week: null, schedule: null };

  // ------------------------------------------------------------ programmes

  // The files of the library: the choices of the programme and settings editors.
  ed.takeFiles = (files) => {
    ed.files = files;
    const names = (kind) => files.filter((f) => f.kind === kind).map((f) => f.name);
    fillSelect(part('prog-name'), names('programme'));
    fillSelect(part('prog-add-name'), names('news'));
    fillList(part('settings-names'), names('settings'));
    if (!part('set-name').value && names('settings').length) part('set-name').value = names('settings')[0];
    if (names('programme').length && !ed.progLoaded) ed.loadProgramme();
    ed.renderProgramme();
  };

  // Forgets what was open: another folder's files come next.
  ed.forget = () => {
    ed.prog = [];
    ed.progLoaded = false;
    part('set-name').value = '';
    ed.renderProgramme();
  };

  ed.loadProgramme = async () => {
    const name = part('prog-name').value;
    if (!name) return;
    ed.progLoaded = true;
    const response = await api('GET', path('programmes/' + encodeURIComponent(name)));
    if (!response.ok) {
      const found = await refusalOf(response);
      say('prog-message', () => t('notDone', words(found)), true);
      return;
    }
    ed.prog = await response.json();
    ed.renderProgramme();
    say('prog-message', () => t('opened', name));
  };

  // Moves entry i by `by` places and keeps the keyboard on the button that moved it.
  function moveEntry(i, by, focusClass) {
    const j = i + by;
    if (j < 0 || j >= ed.prog.length) return;
    [ed.prog[i], ed.prog[j]] = [ed.prog[j], ed.prog[i]];
    ed.renderProgramme();
    const moved = ed.prog[j];
    say('prog-message', () => t('moved', moved, j + 1));
    const row = part('prog-list').children[j];
    const target = row && (row.querySelector('.' + focusClass + ':not([disabled])') || row.querySelector('button:not([disabled])'));
    if (target) target.focus();
  }

  // Drawn again whenever the library is read: the keyboard stays on the button it was on.
  ed.renderProgramme = () => {
    const list = part('prog-list');
    const focused = list.contains(document.activeElement) ? document.activeElement : null;
    const kept = focused && { row: [...list.children].indexOf(focused.closest('li')), label: focused.getAttribute('aria-label') };
    list.textContent = '';
    const present = new Set(ed.files.map((f) => f.name.toUpperCase()));
    ed.prog.forEach((name, i) => {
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
      down.disabled = i === ed.prog.length - 1;
      const remove = smallButton('remove', () => {
        ed.prog.splice(i, 1);
        ed.renderProgramme();
        say('prog-message', () => t('removed', name));
        const next = part('prog-list').children[Math.min(i, ed.prog.length - 1)];
        (next ? next.querySelector('button:not([disabled])') : part('prog-add-name')).focus();
      });
      for (const [b, key] of [[up, 'up'], [down, 'down'], [remove, 'remove']]) b.setAttribute('aria-label', t(key) + ': ' + name);
      li.append(up, down, remove);
      list.append(li);
    });
    const row = kept && list.children[kept.row];
    const again = row && [...row.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === kept.label);
    if (again) again.focus();
  };

  function addToProgramme() {
    const name = part('prog-add-name').value;
    if (!name) return;
    ed.prog.push(name);
    ed.renderProgramme();
    say('prog-message', () => t('added', name));
  }

  async function saveProgramme() {
    const name = part('prog-name').value;
    if (!name) { say('prog-message', () => t('noName'), true); return; }
    const response = await api('PUT', path('programmes/' + encodeURIComponent(name)), ed.prog);
    await sayAnswer('prog-message', response, name);
    saved();
  }

  // ------------------------------------------------------------ the schedule

  // The schedule as the board's own reader reads it (POST .../schedule/check): each rule's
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
    const response = await api('POST', path('schedule/check'), text, 'text/plain; charset=utf-8');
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

  // The week of the text last read by the board (ed.week); nothing while it is refused.
  ed.renderWeek = () => {
    const parsed = ed.week;
    const head = part('week-days');
    const body = part('week-body');
    const legend = part('week-legend');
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
    part('schedule-text').setAttribute('aria-invalid', parsed ? 'false' : 'true');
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
  };

  // When the saved schedule next puts another programme (or a dark screen) in force, by the
  // browser's clock: the day, the time and what comes, looked for a week ahead.
  ed.nextChange = () => {
    if (!ed.schedule) return '';
    const now = new Date();
    now.setSeconds(0, 0);
    const at = (date) => inForce(ed.schedule, date.getDay(), date.getHours() * 60 + date.getMinutes());
    const what = (r) => !r ? t('none') : r.programme === '-' ? modeWords('dark', lang) : r.programme;
    const first = what(at(now));
    const when = new Date(now);
    for (let m = 1; m <= 7 * 24 * 60; m++) {
      when.setMinutes(when.getMinutes() + 1);
      const then = what(at(when));
      if (then !== first) return t('days')[when.getDay()] + ' ' + two(when.getHours()) + ':' + two(when.getMinutes()) + ' → ' + then;
    }
    return '';
  };

  // A refusal's line quoted from the text, so that the operator sees which line it is.
  function lineOf(text, line) { return (text.split('\n')[line - 1] || '').trim(); }

  // As one types: the board reads the text once typing pauses, and only the answer to the
  // latest text is shown.
  const SCHEDULE_PAUSE_MS = 400;
  let scheduleTimer = null, scheduleAsked = 0;
  function checkSchedule() {
    clearTimeout(scheduleTimer);
    scheduleTimer = setTimeout(checkScheduleNow, SCHEDULE_PAUSE_MS);
  }
  async function checkScheduleNow() {
    const text = part('schedule-text').value;
    const asked = ++scheduleAsked;
    const read = await readSchedule(text);
    if (asked !== scheduleAsked) return;
    showScheduleRead(text, read, false);
  }
  // The week and the words of a reading of text; `saving`: the answer of a save.
  function showScheduleRead(text, read, saving) {
    ed.week = read.schedule || null;
    ed.renderWeek();
    if (read.schedule) {
      if (!saving) say('schedule-message', () => t('scheduleOk'));
      return;
    }
    const found = read.found;
    const quoted = found.values.line ? ' — «' + lineOf(text, found.values.line) + '»' : '';
    say('schedule-message', () => (saving ? t('notSaved', words(found)) : words(found)) + quoted, true);
  }

  ed.loadSchedule = async () => {
    clearTimeout(scheduleTimer);
    ++scheduleAsked;
    const response = await api('GET', path('schedule'));
    if (options.scheduleShown) options.scheduleShown(response.ok);
    if (!response.ok) return;
    const text = await response.text();
    part('schedule-text').value = text;
    const read = await readSchedule(text);
    ed.schedule = read.schedule || null;
    showScheduleRead(text, read, false);
    say('schedule-message', null);
  };

  async function saveSchedule() {
    clearTimeout(scheduleTimer);
    ++scheduleAsked;
    const text = part('schedule-text').value;
    const response = await api('PUT', path('schedule'), text, 'text/plain; charset=utf-8');
    const found = await sayAnswer('schedule-message', response, t('schedule'));
    if (found) { showScheduleRead(text, { found }, true); return; }
    const read = await readSchedule(text);
    if (read.schedule) ed.schedule = read.schedule;
    ed.week = read.schedule || null;
    ed.renderWeek();
  }

  // ------------------------------------------------------------ settings

  // The board's 16 colours as swatches: radio buttons, so that the arrow keys walk them.
  ed.fillSwatches = () => {
    for (const [id, name] of [['set-fg', 'fg'], ['set-bg', 'bg']]) {
      const set = part(id);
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
        const said = document.createElement('span');
        said.className = 'visually-hidden';
        said.textContent = n + ' ' + colourName(n);
        label.title = n + ' ' + colourName(n);
        label.append(input, said);
        set.append(label);
      }
    }
    showSample();
  };
  const chosenColour = (id) => Number((part(id).querySelector('input:checked') || { value: 0 }).value);
  function setColour(id, n) {
    const input = part(id).querySelector('input[value="' + n + '"]');
    if (input) input.checked = true;
  }

  function showSample() {
    const sample = part('set-sample');
    const size = Math.max(1, Math.min(8, Number(part('set-size').value) || 1));
    sample.className = 'sample fg' + chosenColour('set-fg') + ' bg' + chosenColour('set-bg') + ' size' + size;
    sample.textContent = t('looksAs', { size, seconds: decimal(Number(part('set-delay').value) || 0),
      fg: colourName(chosenColour('set-fg')), bg: colourName(chosenColour('set-bg')) });
  }

  async function loadSettings() {
    const name = part('set-name').value.trim();
    if (!name) { say('set-message', () => t('noName'), true); return; }
    const response = await api('GET', path('settings/' + encodeURIComponent(name)));
    if (!response.ok) {
      const found = await refusalOf(response);
      if (found.code === 'no_such_file') found.values = { ...found.values, name };
      say('set-message', () => t('notDone', words(found)), true);
      return;
    }
    const s = await response.json();
    part('set-size').value = s.magnification;
    part('set-delay').value = s.delay / 10;
    setColour('set-fg', s.text_colour);
    setColour('set-bg', s.background_colour);
    showSample();
    say('set-message', () => t('opened', name));
  }

  async function saveSettings() {
    const name = part('set-name').value.trim();
    if (!name) { say('set-message', () => t('noName'), true); return; }
    const body = {
      magnification: Math.round(Number(part('set-size').value)),
      delay: Math.round(Number(part('set-delay').value) * 10),
      text_colour: chosenColour('set-fg'),
      background_colour: chosenColour('set-bg'),
    };
    const response = await api('PUT', path('settings/' + encodeURIComponent(name)), body);
    await sayAnswer('set-message', response, name);
    saved();
  }

  ed.render = () => { ed.fillSwatches(); ed.renderProgramme(); ed.renderWeek(); };

  part('prog-name').onchange = ed.loadProgramme;
  part('prog-add').onclick = addToProgramme;
  part('prog-save').onclick = saveProgramme;
  part('schedule-text').oninput = checkSchedule;
  part('schedule-save').onclick = saveSchedule;
  part('set-load').onclick = loadSettings;
  part('set-save').onclick = saveSettings;
  part('set-size').oninput = showSample;
  part('set-delay').oninput = showSample;
  return ed;
}
