// Runs before the game starts. The game keeps its settings file in its own folder, the root of
// the page's file system, which lives only as long as the page. The files it writes there are
// mirrored into a folder in the browser's storage and put back at the next start, so that the
// settings survive a reload.
Module.storageFolder = '/storage';
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var programFolder = '/';
  var storage = Module.storageFolder;
  var regularFiles = function (folder) {
    return FS.readdir(folder).filter(function (name) {
      return name !== '.' && name !== '..' && FS.isFile(FS.stat(folder + '/' + name).mode);
    });
  };
  var copy = function (from, to) {
    FS.writeFile(to, FS.readFile(from));
  };

  FS.mkdir(storage);
  FS.mount(IDBFS, {}, storage);
  addRunDependency('storage');
  FS.syncfs(true, function (err) {
    if (err) {
      console.warn('the stored settings could not be read:', err);
      if (Module.onStorageRefused) Module.onStorageRefused();
    }
    regularFiles(storage).forEach(function (name) {
      copy(storage + '/' + name, programFolder + name);
    });
    removeRunDependency('storage');
  });

  // One sync of the storage at a time: saves during a sync are mirrored and stored by one more
  // sync after it, which then holds the newest files.
  var scheduled = false;
  var syncing = false;
  var again = false;
  var mirror = function () {
    var kept = regularFiles(programFolder);
    regularFiles(storage).forEach(function (name) {
      if (kept.indexOf(name) < 0) FS.unlink(storage + '/' + name);
    });
    kept.forEach(function (name) {
      copy(programFolder + name, storage + '/' + name);
    });
  };
  var sync = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    mirror();
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('the settings could not be stored:', err);
      else Module.storedAt = performance.now();
      if (again) {
        again = false;
        sync();
      }
    });
  };
  var store = function () {
    if (scheduled) return;
    scheduled = true;
    // After the game's step: a save is written whole under a temporary name, then renamed.
    setTimeout(function () {
      scheduled = false;
      sync();
    }, 0);
  };
  var inProgramFolder = function (path) {
    var full = PATH_FS.resolve(path);
    return full.lastIndexOf('/') === 0 && full.length > 1;
  };
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var result = rename.apply(this, arguments);
    if (inProgramFolder(to)) store();
    return result;
  };
  var close = FS.close;
  FS.close = function (stream) {
    var written = stream && (stream.flags & 3) !== 0 && stream.path && inProgramFolder(stream.path);
    var result = close.apply(this, arguments);
    if (written) store();
    return result;
  };
});
