// The same script played by the desktop's `clinic --headless` and by the wasm build under node
// gives byte-identical dumps: one simulation, whatever the compiler, library or word size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const native = process.env.NATIVE_CLINIC || path.join(repo, 'build-test/clinic');
const wasm = path.join(repo, 'build-web-cmake/clinic_node.js');

function play(command, seed) {
  const dir = mkdtempSync(path.join(tmpdir(), 'clinic-dumps-'));
  copyFileSync(path.join(here, 'play.txt'), path.join(dir, 'play.txt'));
  execFileSync(command[0], [...command.slice(1), '--headless', '--seed', String(seed), '--assets', path.join(repo, 'assets'),
    '--log-level', 'error', '--save', path.join(dir, 'save'), '--script', path.join(dir, 'play.txt')]);
  return ['first.json', 'later.json'].map((f) => readFileSync(path.join(dir, f), 'utf8'));
}

test('the desktop and the wasm build play a script to the same dumps', () => {
  for (const seed of [3, 7]) {
    const desktop = play([native], seed);
    const browser = play([process.execPath, '--no-experimental-fetch', wasm], seed);
    assert.deepEqual(browser, desktop, `seed ${seed}`);
    const later = JSON.parse(desktop[1]);
    assert.ok(later.money > 0 && later.slots.some((s) => s > 0), `seed ${seed}: the script played the game`);
  }
});
