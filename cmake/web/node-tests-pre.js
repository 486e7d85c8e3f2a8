// Test programs under node see the checkout's assets at /assets, where the page has its packed
// files, and the real temporary folder, for the files they make.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  FS.mkdir('/assets');
  FS.mount(NODEFS, { root: '@ASSETS@' }, '/assets');
  FS.mount(NODEFS, { root: require('os').tmpdir() }, '/tmp');
}]);
