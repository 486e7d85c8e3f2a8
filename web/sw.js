'use strict';
// Keeps the page playable offline: every file of the game is cached on the first visit and
// served from the cache after, while a newer build (a new cache name) replaces the old one.
const CACHE = 'needle-clinic-@BUILD@';
const FILES = ['./', 'index.html', 'app.js', 'clinic.js', 'clinic.wasm', 'clinic.data', 'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Cache first; the query (a script, a seed) does not make another page.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.match(e.request, { ignoreSearch: true }).then((hit) => hit || fetch(e.request)));
});
