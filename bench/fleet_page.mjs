// The fleet console's page with many boards in Debian's chromium (scripts/bench-fleet-page.sh
// starts the broker, the simulated boards and the console): how long until the grid of every
// board is painted after a log-in and after a reload (three times each, the median), how many
// thumbnails that loaded (they load lazily), and how soon a change of the board "probe" shows
// on its card while the other boards keep turning (ten changes), with the main thread's long
// tasks meanwhile. Prints what it measured; no test.
// Usage: node fleet_page.mjs URL CAFILE BROKER_PORT BOARDS
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';

const [url, cafile, brokerPort, boards] = process.argv.slice(2);
const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const N = Number(boards);
const executablePath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const browser = await chromium.launch({ executablePath, args, headless: true });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const ms = (x) => Math.round(x) + ' ms';

// In the page: the time (ms since its navigation began) at which N cards stand in the grid and
// a frame has been painted after them.
const gridPainted = (n) => new Promise((resolve) => {
  const done = () => requestAnimationFrame(() => requestAnimationFrame(() => resolve({
    at: performance.now(),
    fcp: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime || null,
    list: (performance.getEntriesByType('resource').find((r) => r.name.endsWith('/api/boards')) || {}).responseEnd || null,
    thumbs: [...document.querySelectorAll('#grid img')].filter((img) => img.complete && img.naturalWidth > 0).length,
  })));
  const look = () => (document.querySelectorAll('#grid li').length >= n ? done() : setTimeout(look, 5));
  look();
});

const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'vi-VN' });
const page = await context.newPage();
const loginTimes = [], reloadTimes = [], fcps = [], lists = [];
let thumbs = 0;
for (let i = 0; i < 3; i++) {
  await page.goto(url);
  await page.waitForSelector('#login:not([hidden])');
  await page.fill('#login-name', 'bench');
  await page.fill('#login-password', 'bench-pass');
  const before = await page.evaluate(() => performance.now());
  await page.click('#login button[type=submit]');
  const after = await page.evaluate(gridPainted, N);
  loginTimes.push(after.at - before);
  await page.reload();
  const shown = await page.evaluate(gridPainted, N);
  reloadTimes.push(shown.at);
  fcps.push(shown.fcp);
  lists.push(shown.list);
  thumbs = shown.thumbs;
  await page.click('#logout');
  await page.waitForSelector('#login:not([hidden])');
}
console.log('grid of ' + N + ' boards painted: ' + ms(median(loginTimes)) + ' after the log-in, ' +
  ms(median(reloadTimes)) + ' after a reload (first paint ' + ms(median(fcps)) + ', the list received at ' +
  ms(median(lists)) + '); thumbnails loaded: ' + thumbs + ' of ' + N + ' (the rest wait to scroll into sight)');

// A change of the probe board, from the start of its publication to its card showing it.
await page.fill('#login-name', 'bench');
await page.fill('#login-password', 'bench-pass');
await page.click('#login button[type=submit]');
await page.evaluate(gridPainted, N);
// The first seconds after a log-in hold the thumbnails in sight loading and the event stream
// opening: the changes are timed once those have settled.
await page.waitForTimeout(3000);
await page.evaluate(() => {
  window.longTasks = [];
  new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
    .observe({ type: 'longtask' });
});
const shows = [], pubs = [];
for (let k = 1; k <= 10; k++) {
  const news = 'PROBE' + k + '.TXT';
  const seen = page.evaluate((word) => new Promise((resolve) => {
    const look = () => {
      const card = document.querySelector('#grid li[data-board="probe"]');
      if (card && card.innerText.includes(word)) requestAnimationFrame(() => resolve(Date.now()));
      else setTimeout(look, 2);
    };
    look();
  }), news);
  const start = Date.now();
  execFileSync('mosquitto_pub', ['-h', '127.0.0.1', '-p', brokerPort, '--cafile', cafile, '-u', 'probe', '-P',
    'probe-secret', '-r', '-t', 'kovane/probe/status', '-m', JSON.stringify({ mode: 'running', news, page: k })]);
  pubs.push(Date.now() - start);
  shows.push((await seen) - start);
  await page.waitForTimeout(500);  // pacing: the changes spread over a few seconds of traffic
}
const long = await page.evaluate(() => window.longTasks);
console.log('a board\'s change on its card: ' + ms(median(shows)) + ' median, ' + ms(Math.max(...shows)) +
  ' max (' + shows.join(', ') + '), from the start of its publication (mosquitto_pub itself, with its TLS handshake, took ' +
  ms(median(pubs)) + ' of it); long tasks meanwhile: ' + long.length +
  (long.length ? ' (longest ' + ms(Math.max(...long)) + ')' : ''));
const heap = await page.evaluate(() => performance.memory ? performance.memory.usedJSHeapSize / 1048576 : null);
if (heap) console.log('the page\'s JavaScript heap: ' + heap.toFixed(1) + ' MB');
await browser.close();
