// What both consoles' browser tests share: Debian's chromium under playwright-core, a tally of
// failed checks, polling on a deadline, and what every screen must hold for everyone.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export async function launchBrowser() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath, args, headless: true });
}

let failures = 0;
export const check = (ok, what) => { if (!ok) { console.log('FAIL: ' + what); failures++; } };
export const failed = () => failures;
export const countFailure = () => { failures++; };

// The page's policy forbids eval, which waitForFunction needs: poll with evaluate instead.
export async function waitFor(page, fn, arg, what, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if (await page.evaluate(fn, arg)) return;
    await page.waitForTimeout(100);
  }
  throw new Error('timed out: ' + what);
}

// What each screen must hold for everyone: no sideways scrolling, no serious fault that axe
// finds, and on a phone every visible control (`controls`, less the input types `skipTypes`)
// at least 44 px high. With `shotsDir`, every screen is also kept as a picture to look at.
export async function screenIsSound(page, name, phone, { controls, skipTypes, shotsDir } = {}) {
  if (shotsDir) {
    await page.screenshot({ path: join(shotsDir, (phone ? 'phone-' : 'desktop-') + name.replace(/ /g, '-') + '.png'), fullPage: true });
  }
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  check(overflow <= 0, name + ': the page scrolls sideways by ' + overflow + ' px');
  if (phone) {
    const small = await page.evaluate(([selector, skip]) => [...document.querySelectorAll(selector)]
      .filter((el) => el.offsetParent !== null && !skip.includes(el.type))
      .filter((el) => el.getBoundingClientRect().height < 44)
      .map((el) => (el.id || el.textContent.trim() || el.outerHTML.slice(0, 40)) + ' ' + el.getBoundingClientRect().height),
    [controls || 'button, input, select, .button', skipTypes || ['radio', 'checkbox']]);
    check(small.length === 0, name + ': controls lower than 44 px: ' + small.join(', '));
  }
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource + '\n;0');
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
  });
  check(found.length === 0, name + ': axe: ' + found.join('; '));
}
