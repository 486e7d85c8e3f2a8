// Prints the browser build's figures (./web.sh measure, after ./web.sh build and the desktop
// build): code and first-visit sizes (brotli), navigation to the first drawn frame, and the frame
// time in headless Chromium against the desktop's offscreen frames at the same size. Figures, not
// a test: it asserts nothing.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const out = path.join(repo, 'build-web');
const native = process.env.NATIVE_CLINIC || path.join(repo, 'build-test/clinic');
const WIDTH = 450, HEIGHT = 800, SECONDS = 10;
const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';
const size = (f) => statSync(path.join(out, f)).size;

const code = size('clinic.wasm.br') + size('clinic.js.br');
const visit = readdirSync(out).filter((f) => f.endsWith('.br')).reduce((sum, f) => sum + size(f), 0);
console.log(`code, wasm + js, brotli:           ${mb(code)} (wasm ${mb(size('clinic.wasm.br'))}, js ${mb(size('clinic.js.br'))})`);
console.log(`first visit, every file, brotli:   ${mb(visit)} (assets ${mb(size('clinic.data.br'))} of ${mb(size('clinic.data'))} raw)`);

const server = spawn('python3', [path.join(repo, 'web/serve.py'), '--dir', out, '--port', '0', '--quiet']);
const origin = await new Promise((resolve) => server.stdout.on('data', (d) => {
  const m = /http:\/\/127\.0\.0\.1:\d+/.exec(String(d));
  if (m) resolve(m[0]);
}));
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
try {
  // A first visit each time: a fresh context has no cache and no service worker.
  const firsts = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
    const page = await context.newPage();
    await page.goto(origin + '/');
    await page.waitForFunction(() => performance.getEntriesByName('clinic-first-frame').length > 0, null, { timeout: 60000, polling: 20 });
    firsts.push(await page.evaluate(() => performance.getEntriesByName('clinic-first-frame')[0].startTime));
    await context.close();
  }
  firsts.sort((a, b) => a - b);
  console.log(`navigation to first drawn frame:   ${firsts.map((t) => (t / 1000).toFixed(2)).join(' s, ')} s (median ${(firsts[1] / 1000).toFixed(2)} s)`);

  // Frames while a treatment plays: the page's animation frames, and the desktop's offscreen ones.
  const play = 'wait-state Idle\ntap Win_MainWindow/Root/MainBottom/Start\nwait 3';
  const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(origin + '/?' + new URLSearchParams({ seed: 3, stats: '', 'ad-seconds': 0, mute: '', script: play }));
  await page.waitForFunction(() => performance.getEntriesByName('clinic-first-frame').length > 0, null, { timeout: 60000 });
  await page.waitForTimeout(3000);  // the script is done by then
  const interval = await page.evaluate((seconds) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const tick = (now) => {
      frames++;
      if (now - start < seconds * 1000) requestAnimationFrame(tick);
      else resolve((now - start) / frames);
    };
    requestAnimationFrame(tick);
  }), SECONDS);
  await page.evaluate(() => Module._clinic_print_stats());
  const work = /frame time median ([\d.]+) ms/.exec(lines.filter((l) => l.includes('frame time median')).pop() || '');
  await context.close();

  const dir = mkdtempSync(path.join(tmpdir(), 'clinic-measure-'));
  writeFileSync(path.join(dir, 'play.txt'), play + `\nwait ${SECONDS}\n`);
  const report = execFileSync(native, ['--offscreen', '--size', `${WIDTH}x${HEIGHT}`, '--stats', '--seed', '3', '--ad-seconds', '0',
    '--log-level', 'error', '--save', path.join(dir, 'save.db'), '--script', path.join(dir, 'play.txt')], { encoding: 'utf8' });
  const nativeMs = Number(/frame time median ([\d.]+) ms/.exec(report)[1]);
  console.log(`browser frame interval:            ${interval.toFixed(1)} ms (${(1000 / interval).toFixed(1)} fps; ` +
    `the page's own work per frame ${work ? work[1] + ' ms' : 'unknown'})`);
  console.log(`native offscreen frame time:       ${nativeMs.toFixed(1)} ms (${(1000 / nativeMs).toFixed(1)} fps)`);
  console.log(`browser / native:                  ${(interval / nativeMs).toFixed(2)}x (${WIDTH}x${HEIGHT}, both software GL)`);
} finally {
  await browser.close();
  server.kill();
}
