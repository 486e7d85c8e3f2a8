'use strict';
// Starts the game on the page: the command line from the URL, sound resumed on the first gesture,
// one readable line when it cannot run, and the service worker that keeps it playable offline.
(function () {
  const params = new URLSearchParams(location.search);
  const args = [];
  // The desktop's flags, given in the URL: ?seed=3&ads=none&ad-seconds=0&script=tap%20...
  for (const flag of ['seed', 'ads', 'ad-seconds', 'fps', 'log-level']) {
    if (params.has(flag)) args.push('--' + flag, params.get(flag));
  }
  for (const flag of ['mute', 'stats']) if (params.has(flag)) args.push('--' + flag);
  const script = params.get('script');

  function fatal(line) {
    const box = document.getElementById('fatal');
    box.textContent = line;
    box.hidden = false;
    document.getElementById('canvas').hidden = true;
  }

  // Browsers start sound suspended until the player touches the page: resume every audio context
  // the game made on the first tap, click or key.
  const contexts = [];
  const Base = window.AudioContext || window.webkitAudioContext;
  if (Base) {
    class Tracked extends Base {
      constructor(...a) {
        super(...a);
        contexts.push(this);
      }
    }
    window.AudioContext = window.webkitAudioContext = Tracked;
  }
  const resume = () => contexts.forEach((c) => { if (c.state === 'suspended') c.resume(); });
  for (const type of ['pointerup', 'touchend', 'click', 'keydown']) window.addEventListener(type, resume, true);

  // No context menu, page zoom or scroll under the game.
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });
  document.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  // The game's log lines keep their level on the console.
  const log = (text) => {
    if (text.startsWith('[error]') || text.startsWith('clinic:')) console.error(text);
    else if (text.startsWith('[warning]')) console.warn(text);
    else console.log(text);
  };

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: log,
    printErr: log,
    preRun: [() => {
      // A script in the URL plays as --script does on the desktop; the files it names (dump,
      // screenshot) are written beside it, in the page's memory.
      if (script === null) return;
      Module.FS.mkdir('/run');
      Module.FS.writeFile('/run/script.txt', script);
      args.push('--script', '/run/script.txt');
    }],
    onAbort: (what) => fatal('The game stopped: ' + what),
  };
  window.addEventListener('error', (e) => {
    if (e.target && e.target.tagName === 'SCRIPT') fatal('The game could not be loaded. Check the connection and reload.');
  }, true);
  if (typeof WebAssembly !== 'object') fatal('This browser cannot run the game (no WebAssembly).');

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('offline play is not available: ' + e));
  }
})();
