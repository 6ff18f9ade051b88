// The page around the game's canvas: the language, the picture fitted to the window, full
// screen, sound, the touch pad, recordings and the offline copy. Loads the game's own script,
// which reads the Module set up here.
(function () {
  'use strict';

  var GAME_WIDTH = 640;
  var GAME_HEIGHT = 488;
  var LANGUAGE_KEY = 'kelvora.language';
  var SOUND_KEY = 'kelvora.sound';
  var SOUND_OFF = 'off';
  // The pad's size from the stage's shorter side, within what a thumb needs and a screen spares.
  var PAD_SHARE = 0.4;
  var PAD_MIN = 110;
  var PAD_MAX = 180;
  // A touch this near the pad's centre (a share of its radius) walks nowhere.
  var PAD_DEAD_ZONE = 0.25;
  // The pad's eight directions by 45-degree sector, counter-clockwise from east, as held
  // [up, down, left, right]; and the cell of the pad's 3 x 3 grid that shows each.
  var SECTORS = [
    { hold: [0, 0, 0, 1], cell: 5 }, { hold: [1, 0, 0, 1], cell: 2 },
    { hold: [1, 0, 0, 0], cell: 1 }, { hold: [1, 0, 1, 0], cell: 0 },
    { hold: [0, 0, 1, 0], cell: 3 }, { hold: [0, 1, 1, 0], cell: 6 },
    { hold: [0, 1, 0, 0], cell: 7 }, { hold: [0, 1, 0, 1], cell: 8 }
  ];
  var NOTHING_HELD = [0, 0, 0, 0];

  var build = window.KelvoraBuild;
  var byId = function (id) { return document.getElementById(id); };
  var canvas = byId('canvas');
  var stage = byId('stage');
  var cover = byId('cover');
  var statusText = byId('status');
  var bar = byId('bar');
  var pad = byId('pad');
  var fire = byId('fire');
  var soundButton = byId('sound');
  var fullScreenButton = byId('fullscreen');
  var fillButton = byId('fill');
  var languages = byId('languages');
  var recordButton = byId('record');
  var replayButton = byId('replay');
  var replayChooser = byId('replay-chooser');
  var notice = byId('notice');
  var messageLine = byId('message');
  var ignore = function () {};

  // The browser's storage may be refused (private windows, settings): then nothing is kept,
  // and the page says so once it can say it in its language.
  var storageRefused = false;
  var stored = {
    get: function (key) {
      try { return localStorage.getItem(key); } catch (refused) { storageRefused = true; return null; }
    },
    set: function (key, value) {
      try { localStorage.setItem(key, value); } catch (refused) { storageRefused = true; }
    }
  };

  // --- Language: ?lang=, else the one chosen before, else the browser's preference.
  var offered = function (code) { return build.languages.indexOf(code) >= 0; };
  var chooseLanguage = function () {
    var asked = new URLSearchParams(location.search).get('lang');
    if (offered(asked)) {
      stored.set(LANGUAGE_KEY, asked);
      return asked;
    }
    var kept = stored.get(LANGUAGE_KEY);
    if (offered(kept)) return kept;
    var preferred = navigator.languages && navigator.languages.length ?
      navigator.languages : [navigator.language || ''];
    // A browser's "pt-BR" is the data's "pt_BR", else its "pt".
    for (var i = 0; i < preferred.length; ++i) {
      var parts = preferred[i].split('-');
      var code = parts[0].toLowerCase();
      var regional = parts.length > 1 ? code + '_' + parts[1].toUpperCase() : code;
      if (offered(regional)) return regional;
      if (offered(code)) return code;
      if (offered(PageLanguageStandIns[code])) return PageLanguageStandIns[code];
    }
    return offered('en') ? 'en' : build.languages[0];
  };
  var language = chooseLanguage();
  var text = function (key) {
    var own = PageTexts[language];
    return (own && own[key]) || PageTexts.en[key];
  };

  var showTexts = function () {
    document.documentElement.lang = language;
    document.title = text('title');
    document.querySelectorAll('[data-text]').forEach(function (element) {
      element.textContent = text(element.dataset.text);
    });
    document.querySelectorAll('[data-label]').forEach(function (element) {
      element.setAttribute('aria-label', text(element.dataset.label));
      element.title = text(element.dataset.label);
    });
    byId('version').textContent = text('version') + ' ' + build.version;
    soundButton.textContent = text(soundOn ? 'soundOn' : 'soundOff');
    soundButton.setAttribute('aria-pressed', String(soundOn));
    fullScreenButton.textContent = text(document.fullscreenElement ? 'leaveFullScreen' : 'fullScreen');
    fillButton.textContent = text('fill');
    fillButton.setAttribute('aria-pressed', String(filling));
  };

  // One button per language rather than a list: a list keeps the keys after a click, and the
  // arrow keys meant for walking would change the language.
  build.languages.forEach(function (code) {
    var button = document.createElement('button');
    button.type = 'button';
    button.id = 'language-' + code;
    button.textContent = code.replace('_', '-').toUpperCase();
    button.title = PageTexts[code] ? PageTexts[code].name : code;
    button.lang = code.replace('_', '-');
    button.setAttribute('aria-pressed', String(code === language));
    // The game reads its language at start: a new choice starts the page again, without the
    // ?lang= that would override it.
    button.addEventListener('click', function () {
      if (code === language) return;
      stored.set(LANGUAGE_KEY, code);
      var url = new URL(location.href);
      url.searchParams.delete('lang');
      location.replace(url.href);
    });
    languages.appendChild(button);
  });

  // --- The picture: the largest scale that fits and gives each game pixel a whole number of the
  // screen's pixels (2 x 2 on a laptop at 125 %, where whole page pixels would leave it at
  // 1.25), else the largest that keeps its shape; or, as the player chooses, the largest that
  // keeps its shape anyway. The touch pad goes beside it where the stage has room to spare.
  var FILL_KEY = 'kelvora.fill';
  var FILL_ON = 'on';
  var filling = stored.get(FILL_KEY) === FILL_ON;
  var touchDevice = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  var inMission = false;
  var padShown = function () { return touchDevice && inMission; };

  var scaleFor = function (width, height) {
    var scale = Math.max(Math.min(width / GAME_WIDTH, height / GAME_HEIGHT), 0);
    if (filling || scale < 1) return scale;
    var ratio = window.devicePixelRatio || 1;
    return Math.max(Math.floor(scale), Math.floor(scale * ratio) / ratio);
  };
  var fit = function () {
    var width = stage.clientWidth;
    var height = stage.clientHeight;
    var layout = '';
    var scale = scaleFor(width, height);
    if (padShown()) {
      var padSize = Math.round(Math.min(PAD_MAX, Math.max(PAD_MIN, PAD_SHARE * Math.min(width, height))));
      var sides = scaleFor(width - 2 * padSize, height);
      var below = scaleFor(width, height - padSize);
      layout = sides >= below ? 'pad-sides' : 'pad-below';
      scale = Math.max(sides, below);
      stage.style.setProperty('--pad', padSize + 'px');
    }
    stage.className = layout;
    pad.hidden = fire.hidden = !padShown();
    canvas.style.width = GAME_WIDTH * scale + 'px';
    canvas.style.height = GAME_HEIGHT * scale + 'px';
  };
  fillButton.addEventListener('click', function () {
    filling = !filling;
    stored.set(FILL_KEY, filling ? FILL_ON : '');
    showTexts();
    fit();
  });
  new ResizeObserver(fit).observe(stage);
  // A new zoom or screen changes the device pixels that a page pixel covers.
  var watchResolution = function () {
    matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)')
      .addEventListener('change', function () { fit(); watchResolution(); }, { once: true });
  };
  watchResolution();
  window.addEventListener('orientationchange', fit);
  document.documentElement.classList.toggle('touch-device', touchDevice);
  // A touch screen beside a keyboard shows itself at its first touch.
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType !== 'touch' || touchDevice) return;
    touchDevice = true;
    document.documentElement.classList.add('touch-device');
    fit();
  }, true);
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // --- Full screen: the button, and Alt+Enter as the game's hint says; the game itself never
  // sees that key, as only the page may ask the browser.
  var toggleFullScreen = function () {
    if (!document.fullscreenEnabled) return; // some phones' browsers have none for pages
    if (document.fullscreenElement) document.exitFullscreen().catch(ignore);
    else document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(ignore);
  };
  fullScreenButton.hidden = !document.fullscreenEnabled;
  // The game's own switch (the options screen) does what the button does; a replay's recorded
  // switches leave the page as it is, as the browser grants full screen only to the player.
  fullScreenButton.addEventListener('click', toggleFullScreen);
  document.addEventListener('fullscreenchange', function () {
    showTexts();
    canvas.focus({ preventScroll: true });
  });
  var isAltEnter = function (event) {
    return event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter');
  };
  ['keydown', 'keyup'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (!isAltEnter(event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (type === 'keydown' && !event.repeat) toggleFullScreen();
    }, true);
  });

  // --- Sound: on unless turned off; it can start after the first click or key, as browsers
  // require, and stops while the page is hidden. The browser's audio runs only while the game
  // has a sound to play and for a moment after, while the end of it is still in the browser's
  // buffers: most of the game is silent, and a running audio context costs the browser's audio
  // threads as much as a playing one.
  var SOUND_TAIL_MS = 1000;
  var soundOn = stored.get(SOUND_KEY) !== SOUND_OFF;
  var sounding = false;
  var soundTail = 0; // the timer of the moment after the last sound, while it runs
  var activated = function () {
    return !navigator.userActivation || navigator.userActivation.hasBeenActive;
  };
  var applySound = function () {
    var context = Module.audioContext;
    if (!context) return;
    var wanted = soundOn && !document.hidden && (sounding || soundTail !== 0);
    if (wanted && context.state === 'suspended' && activated()) context.resume().catch(ignore);
    if (!wanted && context.state === 'running') context.suspend().catch(ignore);
  };
  soundButton.addEventListener('click', function () {
    soundOn = !soundOn;
    stored.set(SOUND_KEY, soundOn ? '' : SOUND_OFF);
    showTexts();
    applySound();
  });
  ['keydown', 'mousedown', 'pointerdown', 'touchend'].forEach(function (type) {
    window.addEventListener(type, applySound, true);
  });
  document.addEventListener('visibilitychange', applySound);

  // The page's controls hand the keys back to the game once used: Space on a focused button
  // would otherwise press it again instead of firing.
  document.querySelectorAll('nav button').forEach(function (button) {
    button.addEventListener('click', function () { canvas.focus({ preventScroll: true }); });
  });

  // --- The touch pad: one finger on the pad walks the way it points from the centre, another
  // on the fire button fires; they reach the game as a controller's stick and button would.
  var padFinger = null;
  var held = NOTHING_HELD;
  var firing = false;
  var sendPad = function () {
    if (Module._TouchPadHold) Module._TouchPadHold(held[0], held[1], held[2], held[3], firing ? 1 : 0);
  };
  var padDirection = function (event) {
    var box = pad.getBoundingClientRect();
    var radius = box.width / 2;
    var dx = event.clientX - box.left - radius;
    var dy = event.clientY - box.top - radius;
    if (Math.hypot(dx, dy) < PAD_DEAD_ZONE * radius) return null;
    return SECTORS[(Math.round(Math.atan2(-dy, dx) / (Math.PI / 4)) + 8) % 8];
  };
  var holdDirection = function (sector) {
    held = sector ? sector.hold : NOTHING_HELD;
    pad.querySelectorAll('span').forEach(function (cell, index) {
      cell.classList.toggle('held', sector !== null && index === sector.cell);
    });
    sendPad();
  };
  pad.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    padFinger = event.pointerId;
    pad.setPointerCapture(event.pointerId);
    holdDirection(padDirection(event));
  });
  pad.addEventListener('pointermove', function (event) {
    if (event.pointerId === padFinger) holdDirection(padDirection(event));
  });
  var padReleased = function (event) {
    if (event.pointerId !== padFinger) return;
    padFinger = null;
    holdDirection(null);
  };
  pad.addEventListener('pointerup', padReleased);
  pad.addEventListener('pointercancel', padReleased);
  var holdFire = function (down) {
    firing = down;
    fire.classList.toggle('held', down);
    sendPad();
  };
  fire.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    fire.setPointerCapture(event.pointerId);
    holdFire(true);
  });
  ['pointerup', 'pointercancel'].forEach(function (type) {
    fire.addEventListener(type, function () { holdFire(false); });
  });
  [pad, fire].forEach(function (element) {
    element.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });
  var releasePad = function () {
    padFinger = null;
    holdFire(false);
    holdDirection(null);
  };
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) releasePad();
  });

  // --- Recordings. The game keeps its recording as it is played; the page saves it when asked,
  // and after a crash offers the crash recording with the desktop's line to replay it.
  // ?replay=URL (of this site) plays a recording back, and so does a file chosen or dropped on
  // the page: it is kept in the browser's storage while the page starts again to replay it.
  var REPLAY_PARAMETERS = ['replay', 'replay-file'];
  var REPLAY_FOLDER = '/replay';
  var REPLAY_STORE = 'kelvora-replay';
  var REPLAY_KEY = 'chosen';
  var PROGRESS_MS = 250;
  var params = new URLSearchParams(location.search);
  var replaySource = params.get('replay');
  var replayKept = params.get('replay-file');
  var replaying = replaySource !== null || replayKept !== null;
  // A recording's file name as the program's folders may hold it.
  var recordingName = function (path) {
    var name = decodeURIComponent(path.split(/[\\/?#]/).filter(Boolean).pop() || '')
      .replace(/[^A-Za-z0-9._-]/g, '_');
    return /\.kvr$/i.test(name) ? name : (name || 'recording') + '.kvr';
  };
  var replayName = replaying ? recordingName(replayKept !== null ? replayKept : replaySource) : '';
  var replayPath = REPLAY_FOLDER + '/' + replayName;

  var replayStore = function (mode, use) {
    return new Promise(function (done, fail) {
      var opening = indexedDB.open(REPLAY_STORE, 1);
      opening.onupgradeneeded = function () { opening.result.createObjectStore('files'); };
      opening.onerror = function () { fail(opening.error); };
      opening.onsuccess = function () {
        var transaction = opening.result.transaction('files', mode);
        var request = use(transaction.objectStore('files'));
        transaction.oncomplete = function () { done(request.result); };
        transaction.onerror = transaction.onabort = function () { fail(transaction.error); };
      };
    });
  };
  var loadReplay = function () {
    if (replayKept !== null) {
      return replayStore('readonly', function (files) { return files.get(REPLAY_KEY); })
        .then(function (kept) {
          if (!kept) throw new Error(text('replayGone'));
          return new Uint8Array(kept);
        });
    }
    var url = new URL(replaySource, location.href);
    if (url.origin !== location.origin) return Promise.reject(new Error(text('replayOtherSite')));
    return fetch(url.href).then(function (response) {
      if (!response.ok) throw new Error(url.pathname + ': HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (bytes) { return new Uint8Array(bytes); });
  };
  var replayBytes = replaying ? loadReplay() : null;

  var leaveReplay = function () {
    var url = new URL(location.href);
    REPLAY_PARAMETERS.forEach(function (name) { url.searchParams.delete(name); });
    location.replace(url.href);
  };
  // A chosen or dropped file: kept, then replayed by the page started again.
  var replayFile = function (file) {
    file.arrayBuffer().then(function (bytes) {
      return replayStore('readwrite', function (files) { return files.put(bytes, REPLAY_KEY); });
    }).then(function () {
      var url = new URL(location.href);
      url.searchParams.delete('replay');
      url.searchParams.set('replay-file', recordingName(file.name));
      location.replace(url.href);
    }, function () { showMessage(text('replayNeedsStorage')); });
  };
  replayButton.addEventListener('click', function () { replayChooser.click(); });
  replayChooser.addEventListener('change', function () {
    if (replayChooser.files.length) replayFile(replayChooser.files[0]);
  });
  var carriesFiles = function (event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
  };
  window.addEventListener('dragover', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    if (event.dataTransfer.files.length) replayFile(event.dataTransfer.files[0]);
  });

  var showMessage = function (line) {
    messageLine.textContent = line;
    messageLine.hidden = false;
  };
  // What the program printed, which the page shows when a replay ends or the game cannot start.
  var printed = [];
  var complaints = [];

  var download = function (bytes, name) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    return link;
  };
  var twoDigits = function (n) { return (n < 10 ? '0' : '') + n; };
  var recordingStamp = function () {
    var now = new Date();
    return now.getFullYear() + '-' + twoDigits(now.getMonth() + 1) + '-' +
      twoDigits(now.getDate()) + '-' + twoDigits(now.getHours()) +
      twoDigits(now.getMinutes()) + twoDigits(now.getSeconds());
  };
  recordButton.addEventListener('click', function () {
    if (Module._PageSaveRecording) Module._PageSaveRecording();
  });

  // A trap of the game's code ends its script as a fatal signal ends a program: the signal
  // that the crash recording names, by the trap's kind.
  var ABORTED = 'Aborted';
  var SIGNALS = [[/^Aborted/, 6], [/divide by zero|remainder by zero|integer overflow/, 8],
                 [/memory access|out of bounds|null function|table index|signature/, 11]];
  var SIGILL = 4;
  var crashed = false;
  var gameStarted = function () { return Module.firstFrameAt > 0; };
  var trapped = function (what) {
    if (crashed || !gameStarted() || !Module._PageTrapped) return false;
    if (!(what instanceof WebAssembly.RuntimeError) && what !== ABORTED) return false;
    crashed = true;
    var message = what === ABORTED ? what : what.message;
    var signal = SIGILL;
    SIGNALS.forEach(function (entry) { if (entry[0].test(message)) signal = entry[1]; });
    Module._PageTrapped(signal);
    return true;
  };

  // --- The game.
  var Module = window.Module = {
    canvas: canvas,
    arguments: ['--lang', language].concat(replaying ? ['--replay', replayPath] : []),
    print: function (line) {
      console.log(line);
      printed.push(line);
    },
    printErr: function (line) {
      console.warn(line);
      complaints.push(line);
    },
    // The recording to replay is in the game's files before it starts.
    preRun: [function () {
      if (!replayBytes) return;
      addRunDependency('replay');
      replayBytes.then(function (bytes) {
        FS.mkdir(REPLAY_FOLDER);
        FS.writeFile(replayPath, bytes);
        removeRunDependency('replay');
      }, function (error) {
        statusText.textContent = text('replayUnreadable');
        bar.hidden = true;
        notice.textContent = error.message;
        notice.hidden = false;
      });
    }],
    // Downloads report "(done/total)"; the bar follows them until the game starts.
    setStatus: function (status) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status);
      if (m) bar.firstElementChild.style.width = (100 * m[1] / m[2]) + '%';
    },
    monitorRunDependencies: ignore,
    onRuntimeInitialized: function () {
      Module.readyAt = performance.now();
      cover.hidden = true;
      canvas.focus({ preventScroll: true });
    },
    onAudioContext: applySound,
    // The game tells when its mixer starts and stops having a sound to play.
    onSounding: function (now) {
      sounding = now;
      clearTimeout(soundTail);
      soundTail = now ? 0 : setTimeout(function () {
        soundTail = 0;
        applySound();
      }, SOUND_TAIL_MS);
      applySound();
    },
    // The game tells when the mission starts and ends: the pad is for the mission only.
    onMission: function (mission) {
      inMission = mission;
      if (!mission) releasePad();
      fit();
    },
    // After the closing banner: one key or click starts a new game.
    onGameEnded: function () {
      if (replaying) {
        clearInterval(progress);
        showMessage(text('replayEnded') + ': ' + printed.join('\n') + '\n' + text('again'));
        window.addEventListener('keydown', leaveReplay, { once: true });
        return;
      }
      statusText.textContent = text('again');
      bar.hidden = true;
      cover.hidden = false;
      var again = leaveReplay;
      window.addEventListener('keydown', again, { once: true });
      cover.addEventListener('click', again, { once: true });
    }
  };

  // What the game offers: its recording while it is played, its progress while it replays.
  var progress = 0;
  Module.onAnswers = function (recording, replay) {
    recordButton.hidden = !recording;
    if (!replay) return;
    progress = setInterval(function () { Module._PageReplayProgress(); }, PROGRESS_MS);
  };
  Module.onReplayProgress = function (done, total) {
    showMessage(text('replaying') + ' ' + replayName + ': ' + done + ' / ' + total);
  };
  Module.onRecording = function (bytes) {
    download(bytes, 'kelvora-' + recordingStamp() + '.kvr').click();
  };
  Module.toggleFullScreen = function () {
    if (!replaying) toggleFullScreen();
  };
  Module.onCrashRecording = function (path) {
    clearInterval(progress);
    statusText.textContent = text('crashed');
    bar.hidden = true;
    notice.textContent = '';
    if (path) {
      var name = path.split('/').pop();
      var link = download(FS.readFile(path), name);
      link.textContent = text('crashRecording') + ' (' + name + ')';
      var line = document.createElement('code');
      line.textContent = 'kelvora --replay ' + name;
      notice.append(link, document.createElement('br'), text('crashReplay'), line);
    } else {
      notice.textContent = complaints.join('\n');
    }
    notice.hidden = false;
    cover.hidden = false;
  };
  // The program ended before a game started: what it said is the reason.
  Module.onNotStarted = function () {
    statusText.textContent = text(replaying ? 'replayRefused' : 'failed');
    bar.hidden = true;
    notice.textContent = complaints.join('\n');
    notice.hidden = false;
  };
  Module.onAbort = function () { trapped(ABORTED); };

  // What keeps the game from starting, or from keeping anything, said in the page's language
  // with what the player can do.
  var cannotStart = typeof WebAssembly !== 'object';
  if (cannotStart) {
    statusText.dataset.text = 'noWebAssembly';
    bar.hidden = true;
  } else {
    var game = document.createElement('script');
    game.src = 'kelvora.js';
    game.async = true;
    document.body.appendChild(game);
  }
  Module.onStorageRefused = function () { storageRefused = true; noteStorage(); };
  var noteStorage = function () {
    if (storageRefused && messageLine.hidden) showMessage(text('noStorage'));
  };

  window.addEventListener('error', function (event) {
    if (cannotStart || crashed || trapped(event.error)) return;
    if (!gameStarted()) statusText.textContent = text('failed');
  });

  showTexts();
  fit();
  noteStorage();

  // The page's files kept for a visit without a network, from what the page loaded: once the
  // first picture is drawn, so that the worker neither slows the start nor loads them again.
  Module.onFirstFrame = function () {
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(ignore);
  };
})();
