// The page in a real browser: Debian's headless Chromium, driven by playwright-core, loading the
// build from 127.0.0.1. Run by ./web.sh test after ./web.sh build; NATIVE_CLINIC names the
// desktop build's clinic, whose offscreen frames the page's frames are held against.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng, brightnessSpread, cellDifferences } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const native = process.env.NATIVE_CLINIC || path.join(repo, 'build-test/clinic');
const SAVE_KEY = 'needle-clinic/save';
// Small, so that the desktop's software-drawn reference frames are quick to make.
const WIDTH = 270, HEIGHT = 480;

// A treatment started and two needles added, then a picture and the state: the same lines the
// desktop plays with --script.
const PLAY = [
  'wait-state Idle',
  'tap Win_MainWindow/Root/MainBottom/Start',
  'wait 6',
  'tap Win_MainWindow/Root/MainBottom/plane/Add/imgBG',
  'wait 1',
  'tap-if Win_MainWindow/Root/MainBottom/plane/Add/imgBG',
  'wait 1',
  'screenshot shot.png',
  'dump state.json',
].join('\n');

let server, origin, browser;

before(async () => {
  server = spawn('python3', [path.join(repo, 'web/serve.py'), '--dir', path.join(repo, 'build-web'), '--port', '0', '--quiet']);
  origin = await new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+/.exec(String(d));
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error('the server stopped: ' + code)));
  });
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({
    executablePath,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// A page of the game with what it wrote on the console.
async function openGame(context, query) {
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => messages.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => messages.push({ type: 'error', text: String(e) }));
  await page.goto(origin + '/' + query);
  return { page, messages, errors: () => messages.filter((m) => m.type === 'error').map((m) => m.text) };
}

const query = (params) => '?' + new URLSearchParams(params).toString();

async function waitForFile(page, file, timeout = 120000) {
  await page.waitForFunction((f) => window.Module && Module.FS && Module.FS.analyzePath(f).exists, file, { timeout, polling: 100 });
  return Buffer.from(await page.evaluate((f) => Array.from(Module.FS.readFile(f)), file));
}

async function waitForLog(game, text, timeout = 60000) {
  const end = Date.now() + timeout;
  while (!game.messages.some((m) => m.text.includes(text))) {
    if (Date.now() > end) throw new Error(`no "${text}" on the console; it shows:\n` + game.messages.map((m) => m.text).join('\n'));
    await new Promise((r) => setTimeout(r, 100));
  }
}

function nativeRun(script) {
  const dir = mkdtempSync(path.join(tmpdir(), 'clinic-web-'));
  writeFileSync(path.join(dir, 'play.txt'), script + '\n');
  execFileSync(native, ['--offscreen', '--size', `${WIDTH}x${HEIGHT}`, '--seed', '3', '--ad-seconds', '0', '--log-level', 'error',
    '--save', path.join(dir, 'save.db'), '--script', path.join(dir, 'play.txt')]);
  return { shot: readFileSync(path.join(dir, 'shot.png')), state: readFileSync(path.join(dir, 'state.json'), 'utf8') };
}

test('the page plays a script as the desktop does, draws the same picture, keeps its save and loads offline', async () => {
  const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
  const game = await openGame(context, query({ seed: 3, 'ad-seconds': 0, script: PLAY }));
  const shot = decodePng(await waitForFile(game.page, '/run/shot.png'));
  const state = String(await waitForFile(game.page, '/run/state.json'));
  const reference = nativeRun(PLAY);

  // The same game, step for step.
  assert.equal(state, reference.state, 'the dump differs from the desktop build\'s');
  const dumped = JSON.parse(state);
  assert.ok(dumped.slots.filter((s) => s > 0).length >= 1, 'a needle was added');
  assert.equal(dumped.state, 'Treat');

  // What the player sees: not blank, and the money label, the purchase buttons and the rest where
  // the desktop draws them (each cell of a 6 x 10 grid close to the desktop's picture).
  const page = decodePng(await game.page.screenshot());
  assert.ok(brightnessSpread(page).spread > 20, 'the canvas is blank');
  const cells = cellDifferences(shot, decodePng(reference.shot), 6, 10);
  const off = cells.filter((c) => c.diff > 12);
  assert.deepEqual(off, [], 'cells of the page\'s frame differ from the desktop\'s frame');
  assert.deepEqual(game.errors(), [], 'the console shows errors');

  // Leaving the page saves; coming back resumes the money and the slots.
  const resume = 'wait 0.1\ndump resumed.json';
  await game.page.goto(origin + '/' + query({ seed: 3, script: resume }));
  const resumed = JSON.parse(String(await waitForFile(game.page, '/run/resumed.json')));
  assert.deepEqual(resumed.slots, dumped.slots);
  assert.ok(resumed.money >= dumped.money, `money ${resumed.money} after reload, ${dumped.money} before`);

  // After one visit the game loads with the network off.
  await game.page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await game.page.goto(origin + '/' + query({ script: 'wait 0.1\ndump offline.json' }));
  const offline = JSON.parse(String(await waitForFile(game.page, '/run/offline.json')));
  assert.deepEqual(offline.slots, dumped.slots, 'the offline page plays the same save');
  assert.deepEqual(game.errors(), [], 'the console shows errors');
  await context.close();
});

// Real pointer input: a mouse click and a finger tap where the layout puts START (the bottom
// centre of the portrait screen) start a treatment.
test('a click or a tap on START starts a treatment', async () => {
  for (const how of ['mouse', 'touch']) {
    const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT }, hasTouch: how === 'touch', deviceScaleFactor: 2 });
    const game = await openGame(context, query({ seed: 3, script: 'wait-state Idle\ndump idle.json\nwait-state Treat 36000\ndump treat.json' }));
    const idle = JSON.parse(String(await waitForFile(game.page, '/run/idle.json')));
    assert.ok(idle.hud.visible.includes('start'), how + ': START is shown');
    const x = WIDTH * 0.5, y = HEIGHT * 0.87;
    if (how === 'mouse') {
      await game.page.mouse.move(x, y);
      await game.page.mouse.down();
      await game.page.waitForTimeout(150);
      await game.page.mouse.up();
    } else {
      await game.page.touchscreen.tap(x, y);
    }
    const treat = JSON.parse(String(await waitForFile(game.page, '/run/treat.json', 60000)));
    assert.equal(treat.state, 'Treat', how);
    const size = await game.page.evaluate(() => [canvas.width, canvas.height]);
    assert.deepEqual(size, [WIDTH * 2, HEIGHT * 2], how + ': the canvas draws at the device\'s pixel density');
    assert.deepEqual(game.errors(), [], how + ': the console shows errors');
    await context.close();
  }
});

test('a damaged stored game is kept aside, the game starts fresh and says so once', async () => {
  const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
  const setup = await context.newPage();
  await setup.goto(origin + '/manifest.webmanifest');
  await setup.evaluate((k) => localStorage.setItem(k, 'needle-clinic prefs 1\ni money lots\nend 1\n'), SAVE_KEY);
  await setup.close();
  const game = await openGame(context, query({ seed: 3, script: 'wait 0.1\ndump fresh.json' }));
  const fresh = JSON.parse(String(await waitForFile(game.page, '/run/fresh.json')));
  assert.equal(fresh.money, 0);
  assert.ok(fresh.slots.every((s) => s === 0));
  const errors = game.errors();
  assert.equal(errors.length, 1, 'one console error: ' + errors.join(' | '));
  assert.match(errors[0], /cannot read the stored game/);
  const aside = await game.page.evaluate((k) => Object.keys(localStorage).filter((key) => key.startsWith(k + '.corrupt-'))
    .map((key) => localStorage.getItem(key)), SAVE_KEY);
  assert.deepEqual(aside, ['needle-clinic prefs 1\ni money lots\nend 1\n']);
  await context.close();
});

test('a browser without WebGL 2 shows one readable line instead of a blank canvas', async () => {
  const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
  await context.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
    };
  });
  const game = await openGame(context, '');
  const line = game.page.locator('#fatal');
  await line.waitFor({ state: 'visible', timeout: 30000 });
  assert.match(await line.textContent(), /WebGL 2 is not available/);
  assert.equal(await game.page.locator('#canvas').isVisible(), false);
  await context.close();
});
