// The page around the game's canvas: the language, the picture fitted to the window, full
// screen, sound, the touch pad and the offline copy. Runs before the game's own script, which
// reads the Module set up here.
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
  var languages = byId('languages');
  var ignore = function () {};

  // The browser's storage may be refused (private windows, settings): then nothing is kept.
  var stored = {
    get: function (key) {
      try { return localStorage.getItem(key); } catch (refused) { return null; }
    },
    set: function (key, value) {
      try { localStorage.setItem(key, value); } catch (refused) { /* not kept */ }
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

  // --- The picture: the largest whole-number scale that fits, else the largest that keeps its
  // shape, with the touch pad beside it where the stage has room to spare.
  var touchDevice = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  var inMission = false;
  var padShown = function () { return touchDevice && inMission; };

  var scaleFor = function (width, height) {
    var scale = Math.min(width / GAME_WIDTH, height / GAME_HEIGHT);
    return scale >= 1 ? Math.floor(scale) : Math.max(scale, 0);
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
  new ResizeObserver(fit).observe(stage);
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

  // --- The game.
  var Module = window.Module = {
    canvas: canvas,
    arguments: ['--lang', language],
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
      statusText.textContent = text('again');
      bar.hidden = true;
      cover.hidden = false;
      var again = function () { location.reload(); };
      window.addEventListener('keydown', again, { once: true });
      cover.addEventListener('click', again, { once: true });
    }
  };

  window.addEventListener('error', function () { statusText.textContent = text('failed'); });

  showTexts();
  fit();

  // The page's files kept for a visit without a network.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(ignore);
})();
