#!/usr/bin/python3
"""Plays the browser edition in headless Chromium, driven through the DevTools protocol.

    tests/web/browser_test.py PAGE_FOLDER [SHOTS_FOLDER]

Serves PAGE_FOLDER on 127.0.0.1. A first visit from a Czech browser gets the Czech page; the
window then takes the sizes of a small and a big screen and of a phone held both ways, and at
each the whole game is seen and a click at a button's scaled place chooses it, on through the
new game and the story to the options screen, where the frame-rate switch is turned off; the
audio waits for the first click, then runs only while the game has a sound to play (a trade on
the equipment screen), and is switched off; Alt+Enter goes to full screen and back.
With the network switched off and a touch screen, a reload still starts the game with the
frame-rate switch and the sound kept off; a tap starts the mission, where the touch pad walks
and fires, and a hidden page stops its frames and sound. ?lang=en shows the English menu and
every built language has each of the page's texts; ?lang=ru shows the Russian menu, whose
trooper's name takes Russian letters, and the language switch the Czech one again; Escape
ends the game and a key starts a new one. No error or warning may reach the console. Prints
the time to the first main-menu frame and the page's download size. Exit 77: no page was
built, or chromium or a Python module is missing.
"""
import base64
import collections
import functools
import gzip
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

try:
    import websocket
    from PIL import Image
except ImportError as missing:
    print(f"SKIPPED: {missing.name} is missing (Debian: python3-websocket, python3-pil)")
    sys.exit(77)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
GAME_WIDTH, GAME_HEIGHT = 640, 488
WAIT_S = 20  # generous: a loaded two-core machine, swiftshader WebGL
POINT_S = 0.15
HOLD_S = 0.1  # a click as a hand gives it
FRAME_S = 0.1  # a few of the game's frames
RATE_KNOWN_MS = 1100
PARK = (632, 240)  # no button and no text of any screen lies here


class Failure(Exception):
    pass


class Browser:
    """One headless Chromium with one page, and the protocol calls the test needs."""

    def __init__(self, profile):
        # The sandbox needs a user of its own: only root runs without it.
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
        self.process = subprocess.Popen(
            [CHROMIUM, "--headless=new", *sandbox, "--no-first-run", "--mute-audio",
             "--enable-unsafe-swiftshader",
             "--remote-debugging-port=0", f"--user-data-dir={profile}",
             "--window-size=1400,1120", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + WAIT_S
        while not (os.path.exists(port_file) and len(open(port_file).read().split()) >= 2):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise Failure("chromium did not open its DevTools port")
            time.sleep(0.05)
        port, path = open(port_file).read().split()[:2]
        # Without an Origin header: Debian 12's first Chromium builds refuse the DevTools socket
        # to any origin not allowed on their command line (403).
        self.socket = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=WAIT_S,
                                                  suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.complaints = []  # errors and warnings: the console, uncaught exceptions, the log
        self.target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(f"{domain}.enable", session=True)

    def note(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            line = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append(line)
            if params["type"] in ("error", "warning", "assert"):
                self.complaints.append(f"console {params['type']}: {line}")
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            line = details.get("exception", {}).get("description") or details.get("text", "exception")
            self.console.append(line)
            self.complaints.append(f"exception: {line}")
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            entry = params["entry"]
            # The browser's notice that SDL's audio uses an interface it will replace one day:
            # the library has no other way to play in a browser.
            if entry.get("source") == "deprecation" and "ScriptProcessorNode" in entry["text"]:
                return
            self.complaints.append(f"log {entry['level']}: {entry['text']} {entry.get('url', '')}")

    def call(self, method, session=False, **params):
        """A protocol call: to the browser, or to the page's session (True) or another one."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session if session is True else session
        self.socket.send(json.dumps(message))
        while True:
            try:
                reply = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                raise Failure(f"{method} had no answer")
            self.note(reply)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error']}")
                return reply["result"]

    def evaluate(self, expression, session=True):
        result = self.call("Runtime.evaluate", session=session, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def poll(self, condition, what, timeout=WAIT_S, session=True):
        """Evaluates condition in the page until it is true; its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(condition, session)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.05)

    def viewport(self, width, height, touch=False, device_scale=1):
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                  deviceScaleFactor=device_scale, mobile=False)
        self.call("Emulation.setTouchEmulationEnabled", session=True, enabled=touch,
                  maxTouchPoints=5 if touch else 1)

    def offline(self, off):
        self.call("Network.emulateNetworkConditions", session=True, offline=off, latency=0,
                  downloadThroughput=-1, uploadThroughput=-1)

    def hide_page(self):
        """Another tab in front of the page."""
        self.front = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.poll("document.hidden", "the page to be hidden")

    def show_page(self):
        self.call("Target.closeTarget", targetId=self.front)
        self.call("Target.activateTarget", targetId=self.target)
        self.poll("!document.hidden", "the page to be shown")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            self.process.wait(10)


class Page:
    """The game's canvas in the page, in game pixels."""

    def __init__(self, browser):
        self.browser = browser
        self.shots = None

    # The page being left is marked, so that its last picture is not taken for the next one's.
    def leaving(self):
        self.browser.evaluate("window.leftBehind = true")
        self.started = time.monotonic()

    def open(self, url):
        self.leaving()
        self.browser.call("Page.navigate", session=True, url=url)

    def reload(self):
        self.leaving()
        self.browser.call("Page.reload", session=True, ignoreCache=False)

    def game_drawn(self):
        return self.browser.evaluate(
            "!window.leftBehind && typeof Module === 'object' && Module.firstFrameAt > 0")

    def box(self, element="canvas"):
        """Where the element is in the viewport: left, top, width, height; None when hidden."""
        return self.browser.evaluate(
            f"(() => {{ const e = document.getElementById('{element}');"
            " if (!e || e.hidden) return null; const r = e.getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")

    def canvas_box(self):
        # Asked each time: the page's layout may still move while it loads.
        box = self.box()
        if not box or box[2] <= 0:
            raise Failure(f"the canvas is not shown: {box}")
        return box

    def shot(self):
        """The canvas's own pixels, one per game pixel (the game draws on a 2D canvas)."""
        self.canvas_box()
        data = self.browser.evaluate("Module.canvas.toDataURL('image/png')")
        if not data:
            raise Failure("the canvas gave no picture")
        return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")

    def viewport_shot(self):
        data = self.browser.call("Page.captureScreenshot", session=True, format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def mouse(self, kind, x, y):
        left, top, width, height = self.canvas_box()
        self.browser.call("Input.dispatchMouseEvent", session=True, type=kind,
                          x=left + (x + 0.5) * width / GAME_WIDTH,
                          y=top + (y + 0.5) * height / GAME_HEIGHT,
                          button="left" if kind != "mouseMoved" else "none",
                          buttons=1 if kind == "mousePressed" else 0, clickCount=1)

    def press(self, x, y):
        # The pointer comes to rest on the button for a few frames before it goes down, as a
        # hand's does: the menu takes a press only on the button under the pointer.
        self.mouse("mouseMoved", x, y)
        time.sleep(POINT_S)
        self.mouse("mousePressed", x, y)
        time.sleep(HOLD_S)
        self.mouse("mouseReleased", x, y)

    def click_element(self, element):
        """A click on one of the page's own controls."""
        x, y = centre(self.box(element))
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            self.browser.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y,
                              button="left", buttons=buttons, clickCount=1)

    def park(self):
        self.mouse("mouseMoved", *PARK)

    def finger(self, at):
        """A finger put on the page at a point of the viewport, or (None) lifted."""
        kind, points = ("touchStart", [{"x": at[0], "y": at[1]}]) if at else ("touchEnd", [])
        self.browser.call("Input.dispatchTouchEvent", session=True, type=kind, touchPoints=points)

    def alt_enter(self):
        for kind in ("rawKeyDown", "keyUp"):
            self.browser.call("Input.dispatchKeyEvent", session=True, type=kind, code="Enter",
                              key="Enter", modifiers=1, windowsVirtualKeyCode=13)

    def tap(self, x, y):
        """A finger on the canvas at x, y in game pixels, held as long as a click."""
        left, top, width, height = self.canvas_box()
        self.finger((left + (x + 0.5) * width / GAME_WIDTH, top + (y + 0.5) * height / GAME_HEIGHT))
        time.sleep(POINT_S + HOLD_S)
        self.finger(None)

    def type_letters(self, text):
        """Letters as a keyboard of their language types them, each a key that gives its text."""
        for letter in text:
            self.browser.call("Input.dispatchKeyEvent", session=True, type="keyDown", key=letter,
                              text=letter, unmodifiedText=letter)
            self.browser.call("Input.dispatchKeyEvent", session=True, type="keyUp", key=letter)

    def key(self, code, key):
        for kind in ("rawKeyDown", "keyUp"):
            self.browser.call("Input.dispatchKeyEvent", session=True, type=kind, code=code,
                              key=key, windowsVirtualKeyCode=27 if key == "Escape" else 0)


def count_red(image, box):
    x, y, w, h = box
    region = image.crop((x, y, x + w, y + h)).getdata()
    return sum(1 for r, g, b in region if r > 160 and g < 80 and b < 80)


def changed(a, b, box):
    x, y, w, h = box
    pa = a.crop((x, y, x + w, y + h)).getdata()
    pb = b.crop((x, y, x + w, y + h)).getdata()
    return sum(1 for p, q in zip(pa, pb) if sum(abs(i - j) for i, j in zip(p, q)) > 48)


def mean_brightness(image):
    small = image.resize((64, 48)).getdata()
    return sum(sum(p) for p in small) / (3 * len(small))


FULL = (0, 0, 640, 480)
MENU_CAPTION = (200, 163, 240, 30)
FPS_OVERLAY = (5, 5, 70, 20)
BELOW_OVERLAYS = (0, 30, 640, 450)  # the frame rate changes every second
FPS_SWITCH = (120, 420, 75, 25)
NAME_FIELD = (175, 125, 290, 50)  # the trooper's name on the equipment screen
FULL_SCREEN_SWITCH = (208, 414)


def wait_until(page, what, condition):
    """Screenshots until condition(image) holds; the last image."""
    deadline = time.monotonic() + WAIT_S
    image = None
    while True:
        try:
            image = page.shot()
            if condition(image):
                return image
            problem = f"timed out waiting for {what}"
        except Failure as error:  # a page being loaded cannot be shot yet
            problem = f"timed out waiting for {what}: {error}"
        if time.monotonic() > deadline:
            if page.shots and image is not None:
                image.save(os.path.join(page.shots, "timed_out.png"))
            raise Failure(problem)
        time.sleep(0.05)


def wait_for_menu(page):
    """The first frame whose menu area is drawn and stays as it is; its time after the load."""
    previous = None

    def settled(image):
        nonlocal previous
        if not page.game_drawn():
            return False
        ready = mean_brightness(image) > 10 and previous is not None and \
            changed(previous, image, BELOW_OVERLAYS) < 50
        previous = image
        return ready
    image = wait_until(page, "the main menu", settled)
    # The page notes when the game drew its first picture, in ms since the navigation.
    drawn = page.browser.evaluate("Module.firstFrameAt")
    # Menus time a press by the frame rate, which the game knows after its first second: a
    # click before that is not taken.
    page.browser.evaluate(
        f"new Promise(done => setTimeout(done, Math.max(0, {drawn} + {RATE_KNOWN_MS} - performance.now())))")
    return image, drawn / 1000


def wait_for_change(page, what, before, box=FULL, least=50000):
    return wait_until(page, what, lambda image: changed(before, image, box) > least)


def download_size(folder):
    total = plain = 0
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        plain += len(data)
        total += len(gzip.compress(data, 9))
    return plain, total


def choose(page, x, y, what, before, box=FULL, least=50000):
    """Clicks the button at x, y and waits, the pointer still on it, for the screen to change;
    then the pointer leaves and the screen gets a moment to settle. The settled picture."""
    page.press(x, y)
    wait_for_change(page, what, before, box, least)
    page.park()
    return wait_for_rest(page, what)


def wait_for_rest(page, what):
    """The first picture like the one before it: screens fade in over several frames, and take
    no clicks until they stand."""
    previous = None

    def resting(image):
        nonlocal previous
        still = previous is not None and changed(previous, image, BELOW_OVERLAYS) < 50
        previous = image
        return still
    time.sleep(FRAME_S)
    return wait_until(page, f"{what} to stand still", resting)


def walk_to_base(page, main, keep):
    # The caption, which a button's hover light leaves alone.
    newgame = choose(page, 320, 220, "the new-game menu", main, MENU_CAPTION, 300)  # "Nová hra"
    keep("newgame", newgame)
    story = choose(page, 320, 220, "the story", newgame)  # its first button
    keep("story", story)
    base = choose(page, 320, 448, "the base", story)  # "Další"
    keep("base", base)
    return story, base


# Viewport sizes and the scale the picture must take there: a whole number where one fits, else
# (None) the largest that keeps its shape, filling the space between the page's header and help.
SIZES = [(800, 600, 1), (1366, 768, 1), (1920, 1080, 2), (390, 844, None), (844, 390, None)]
LAPTOP_125 = (1536, 864)  # a 1920 x 1080 screen at 125 %, in page pixels
MENU = (200, 160, 240, 240)  # the main menu's caption and buttons
MAP = (0, 80, 640, 400)  # the mission's map below the overlays
ACTOR_COUNT = (5, 45, 120, 22)


def fitted(page, width, height, scale):
    """Waits until the page has laid the picture out for the viewport; its box."""
    def laid_out():
        left, top, w, h = page.canvas_box()
        inside = left >= 0 and top >= 0 and left + w <= width + 0.5 and top + h <= height + 0.5
        shaped = abs(w * GAME_HEIGHT / GAME_WIDTH - h) < 1
        if scale:
            return inside and shaped and w == GAME_WIDTH * scale
        stage = page.box("stage")
        return inside and shaped and (abs(w - stage[2]) < 1 or abs(h - stage[3]) < 1)
    deadline = time.monotonic() + WAIT_S
    while not laid_out():
        if time.monotonic() > deadline:
            raise Failure(f"at {width} x {height} the picture is not fitted: {page.canvas_box()}")
        time.sleep(0.05)
    return page.canvas_box()


def disjoint(a, b):
    return a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]


def centre(box, towards_x=0.0):
    """The middle of a box, or a point towards its right edge (a share of its half width)."""
    return box[0] + box[2] / 2 * (1 + towards_x), box[1] + box[3] / 2


def play(page, url, shots):
    browser = page.browser

    def keep(name, image):
        if shots:
            image.save(os.path.join(shots, name + ".png"))

    def check(what, ok):
        if not ok:
            raise Failure(what)
        print(f"ok: {what}")

    def at_size(index):
        width, height, scale = SIZES[index]
        browser.viewport(width, height)
        box = fitted(page, width, height, scale)
        keep(f"viewport_{width}x{height}", page.viewport_shot())
        print(f"ok: at {width} x {height} the whole game is shown, {box[2]:.0f} x {box[3]:.0f}")

    # A first visit: the browser asks for Czech.
    user_agent = browser.call("Browser.getVersion")["userAgent"]
    browser.call("Emulation.setUserAgentOverride", session=True, userAgent=user_agent,
                 acceptLanguage="cs-CZ")
    browser.viewport(*SIZES[0][:2])
    page.open(url)
    main, first_frame = wait_for_menu(page)
    keep("main", main)
    print(f"first main-menu frame after {first_frame:.2f} s")
    check("the FPS overlay is drawn", count_red(main, FPS_OVERLAY) > 15)
    check("a Czech browser gets the Czech page, titled Kelvora",
          browser.evaluate("[document.documentElement.lang, document.title].join()") == "cs,Kelvora")
    check("the page can be installed as an app",
          not browser.call("Page.getInstallabilityErrors", session=True)["installabilityErrors"])
    # A laptop at 125 %: each game pixel on 2 x 2 of the screen's pixels, not on 1.25 x 1.25.
    browser.viewport(*LAPTOP_125, device_scale=1.25)
    fitted(page, *LAPTOP_125, 2 / 1.25)
    check("at 125 % each game pixel takes 2 x 2 device pixels", True)

    # Each click at another size, at the button's scaled place.
    at_size(0)
    check("the sound waits for the player", browser.evaluate("Module.audioContext.state") == "suspended")
    newgame = choose(page, 320, 220, "the new-game menu", main, MENU_CAPTION, 300)  # "Nová hra"
    # The menus play nothing: the audio runs only while the game has a sound to play.
    check("a silent game keeps the audio stopped after the first click",
          browser.evaluate("Module.audioContext.state") == "suspended")
    # Alt+Enter, as the game's hint says: the browser's full screen, the game alone in it. (The
    # browser grants it after the player's first click, as there has been by now.)
    page.alt_enter()
    browser.poll("!!document.fullscreenElement", "full screen")
    check("Alt+Enter gives full screen, the game alone in it", page.box("stage")[1] == 0)
    page.alt_enter()
    browser.poll("!document.fullscreenElement", "the window again")

    at_size(1)
    story = choose(page, 320, 220, "the story", newgame)  # its first button
    at_size(2)
    base = choose(page, 320, 448, "the base", story)  # "Další"
    keep("base", base)
    # The trooper's weapon sold on the equipment screen (a second click on it trades): the trade's
    # sound starts the audio, which stops again a moment after it.
    equipment = choose(page, 320, 197, "the equipment screen", base)  # "Výstroj"
    for _ in range(2):
        page.press(80, 160)
    browser.poll("Module.audioContext.state === 'running'", "the trade's sound to start the audio")
    browser.poll("Module.audioContext.state === 'suspended'", "the audio to stop after the sound")
    base = choose(page, 387, 450, "the base again", equipment)  # its last button, back
    at_size(3)
    options = choose(page, 320, 285, "the options screen", base)
    keep("options", options)
    at_size(4)
    page.press(208, 435)  # the frame-rate switch
    wait_until(page, "the FPS overlay to go", lambda image: count_red(image, FPS_OVERLAY) < 5)
    page.park()
    switched = wait_for_rest(page, "the options screen")
    keep("options_nofps", switched)
    check("the switch reads false now", changed(options, switched, FPS_SWITCH) > 20)
    # The options' full-screen switch does what Alt+Enter does: the whole picture alone on the
    # screen, and back.
    page.press(*FULL_SCREEN_SWITCH)
    browser.poll("!!document.fullscreenElement", "full screen by the options' switch")
    page.park()
    whole = wait_for_rest(page, "the options in full screen")
    check("the options' switch gives full screen, the whole picture alone in it",
          page.box("stage")[1] == 0 and changed(switched, whole, BELOW_OVERLAYS) < 2000 and
          browser.evaluate("[canvas.width, canvas.height].join()") == f"{GAME_WIDTH},{GAME_HEIGHT}")
    page.press(*FULL_SCREEN_SWITCH)
    browser.poll("!document.fullscreenElement", "the window again by the options' switch")
    page.park()
    switched = wait_for_rest(page, "the options screen")
    clicked = browser.evaluate("performance.now()")
    choose(page, 320, 428, "the base again", switched)  # the settings are saved on the way out
    stored = browser.evaluate(
        "new Promise(done => { const t = Date.now(); (function poll() {"
        f" if (Module.storedAt > {clicked}) return done("
        " FS.readFile('/storage/Config.ini', {encoding: 'utf8'}).includes('ShowFrameRate=0'));"
        " if (Date.now() - t > 5000) return done(false); setTimeout(poll, 50); })(); })")
    check("Config.ini with ShowFrameRate=0 went to the browser storage", stored)

    # Without a network, on a touch screen: the kept copy of the page starts the game.
    # The worker keeps all of the files or none: the largest there means all are.
    browser.poll("navigator.serviceWorker.controller && caches.match('kelvora.data').then(Boolean)",
                 "the service worker to keep the page's files")
    twice = sorted(path for path, count in QuietHandler.sent.items() if count > 1)
    check("the first visit sent each file once, the offline copy kept from what the page loaded"
          + (f" (sent again: {', '.join(twice)})" if twice else ""), not twice)
    # The sound switched off while one plays, which the page keeps.
    browser.evaluate("Module.onSounding(true)")
    browser.poll("Module.audioContext.state === 'running'", "the sound to play")
    page.click_element("sound")
    browser.poll("Module.audioContext.state === 'suspended'", "the sound to stop")
    # Filling the window, chosen before the reload, is remembered.
    page.click_element("fill")
    browser.offline(True)
    browser.viewport(*SIZES[1][:2], touch=True)
    page.reload()
    again, reload_frame = wait_for_menu(page)
    fitted(page, *SIZES[1][:2], None)
    check("filling the window is remembered: the largest picture that keeps its shape", True)
    page.click_element("fill")
    fitted(page, *SIZES[1])
    browser.evaluate("Module.onSounding(true)")  # from here on as if a sound played
    keep("main_offline", again)
    print(f"first main-menu frame after a reload without a network {reload_frame:.2f} s")
    check("without a network a reload starts the game, the FPS overlay still off",
          count_red(again, FPS_OVERLAY) < 5)
    _, base = walk_to_base(page, again, lambda name, image: keep(name + "_offline", image))
    check("on a touch screen the menus show no pad", page.box("pad") is None)
    check("the sound stays off, clicks or not", browser.evaluate(
        "Module.audioContext.state + document.getElementById('sound').textContent")
        == "suspendedZvuk: vypnutý")
    page.click_element("sound")
    browser.poll("Module.audioContext.state === 'running'", "the sound to come on")
    reloaded = choose(page, 320, 285, "the options screen", base)
    check("the options screen shows the switch still off",
          changed(switched, reloaded, FPS_SWITCH) < changed(options, reloaded, FPS_SWITCH))
    base = choose(page, 320, 428, "the base again", reloaded)

    # The mission by touch: the pad beside the picture walks, the button beside it fires.
    # A tap in the menus is a click: "Zahájit misi". The mission's enemies never let it stand still.
    page.tap(320, 109)
    wait_for_change(page, "the mission", base)
    page.park()
    browser.poll("!document.getElementById('pad').hidden", "the touch pad")
    pad, fire, picture = page.box("pad"), page.box("fire"), fitted(page, *SIZES[1])
    keep("viewport_mission_touch", page.viewport_shot())
    check("the pad and the fire button are beside the picture",
          disjoint(pad, picture) and disjoint(fire, picture))
    time.sleep(0.6)
    mission = page.shot()
    time.sleep(0.6)
    idle = page.shot()
    page.finger(centre(pad, 0.8))
    time.sleep(0.6)
    page.finger(None)
    time.sleep(0.2)
    walked = page.shot()
    keep("mission_walked", walked)
    still, moved = changed(mission, idle, MAP), changed(idle, walked, MAP)
    check(f"a touch on the pad walks (idle {still}, walked {moved} pixels changed)",
          moved > 2 * still + 2000)
    # The pad's directions are the ones it shows: a finger left of its centre holds left and
    # lights the cell on its left, and so on round, as the game's stick takes them.
    browser.evaluate("(() => { window.padHeld = []; const send = Module._TouchPadHold;"
                     " Module._TouchPadHold = (...held) => {"
                     " window.padHeld.push(held); return send(...held); }; })()")
    middle_x, middle_y = centre(pad)
    reach = pad[2] / 2 * 0.8
    lit_cell = ("(() => { const c = document.querySelector('#pad span.held');"
                " if (!c) return null; const r = c.getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    for name, dx, dy, held in (("left", -1, 0, [0, 0, 1, 0, 0]), ("right", 1, 0, [0, 0, 0, 1, 0]),
                               ("up", 0, -1, [1, 0, 0, 0, 0]), ("down", 0, 1, [0, 1, 0, 0, 0])):
        sent = browser.evaluate("window.padHeld.length")
        page.finger((middle_x + dx * reach, middle_y + dy * reach))
        browser.poll(f"window.padHeld.length > {sent}", f"the pad to send {name}")
        holds, lit = browser.evaluate("window.padHeld.at(-1)"), browser.evaluate(lit_cell)
        page.finger(None)
        check(f"a finger {name} of the pad's centre holds {name} and lights that side",
              holds == held and lit is not None
              and (lit[0] - middle_x) * dx >= 0 and (lit[1] - middle_y) * dy >= 0
              and abs(lit[0] - middle_x) * (1 - abs(dx)) < reach / 2
              and abs(lit[1] - middle_y) * (1 - abs(dy)) < reach / 2)
    page.finger(centre(fire))
    firing = wait_for_change(page, "shots on the actor count", walked, ACTOR_COUNT, 5)
    page.finger(None)
    keep("mission_firing", firing)
    check("a touch on the fire button fires", True)

    # A hidden page.
    frame = "Browser.mainLoop.currentFrameNumber"
    browser.hide_page()
    before = browser.evaluate(frame)
    browser.poll("Module.audioContext.state === 'suspended'", "the sound to stop")
    time.sleep(0.5)
    check("a hidden page draws no frames and plays no sound", browser.evaluate(frame) == before)
    browser.show_page()
    browser.poll(f"{frame} > {before} + 5"
                 " && Module.audioContext.state === 'running'", "the frames and sound to come back")
    check("shown again, the game draws and plays on", True)

    # ?lang=en, and the switch back to Czech.
    page.open(url + "?lang=en")
    english, _ = wait_for_menu(page)
    keep("main_english", english)
    check("?lang=en gives the English page", browser.evaluate(
        "[document.documentElement.lang, document.getElementById('sound').textContent].join()")
        == "en,Sound: on")
    # A text a language lacks falls back to English without a sign, so only this shows it.
    lacking = browser.evaluate(
        "KelvoraBuild.languages.flatMap(code => Object.keys(PageTexts.en)"
        ".filter(key => !(PageTexts[code] || {})[key]).map(key => code + '.' + key)).join(' ')")
    check("each language the page is built with has every page text"
          + (f"; lacking: {lacking}" if lacking else ""), not lacking)
    check("?lang=en shows the English main menu",
          changed(again, english, MENU) > 1000)
    # ?lang=ru: the Cyrillic edition's menu, and Russian letters typed into the trooper's name.
    page.open(url + "?lang=ru")
    russian, _ = wait_for_menu(page)
    keep("main_russian", russian)
    check("?lang=ru shows the Russian main menu", changed(english, russian, MENU) > 1000)
    _, base = walk_to_base(page, russian, lambda name, image: keep(name + "_russian", image))
    equipment = choose(page, 320, 197, "the Russian equipment screen", base)
    named = choose(page, 252, 450, "the name field", equipment, NAME_FIELD, 100)
    page.type_letters("Жук")
    typed = wait_until(page, "the Russian letters in the name",
                       lambda image: changed(named, image, NAME_FIELD) > 150)
    keep("name_russian", typed)
    check("the name field takes Russian letters", True)
    page.leaving()
    page.click_element("language-cs")
    czech, _ = wait_for_menu(page)
    keep("main_switched", czech)
    check("the switch gives the Czech page and menu again",
          browser.evaluate("document.documentElement.lang") == "cs"
          and changed(again, czech, MENU) * 4 < changed(again, english, MENU))
    browser.offline(False)

    page.key("Escape", "Escape")
    ended = browser.evaluate(
        "new Promise(done => { const t = Date.now(); (function poll() {"
        " if (!document.getElementById('cover').hidden)"
        " return done(document.getElementById('status').textContent);"
        " if (Date.now() - t > 15000) return done(''); setTimeout(poll, 50); })(); })")
    check("Escape ends with the page asking for a key", "klávesu" in (ended or ""))
    browser.hide_page()  # the ended game has no frames to stop or resume
    browser.show_page()
    page.leaving()
    page.key("Space", " ")
    wait_for_menu(page)
    check("a key starts a new game at the main menu", True)
    check("no error or warning on the console: " + "; ".join(browser.complaints) if
          browser.complaints else "no error or warning on the console", not browser.complaints)

    # Browsers that cannot run the game, or keep nothing for it: the page says why, and what the
    # player can do, in its language.
    def without(source, what):
        script = browser.call("Page.addScriptToEvaluateOnNewDocument", session=True,
                              source=source)["identifier"]
        page.open(url + "?lang=en")
        said = browser.poll(what, "the page to say why")
        browser.call("Page.removeScriptToEvaluateOnNewDocument", session=True, identifier=script)
        return said
    said = without("delete window.WebAssembly",
                   "(document.getElementById('status')?.textContent || '').includes('WebAssembly')"
                   " && document.getElementById('status').textContent")
    check(f"without WebAssembly the page says so: {said}", "Allow it for this site" in said)
    denied = "throw new DOMException('The user denied permission.', 'SecurityError');"
    said = without("Object.defineProperty(window, 'localStorage', {get() {" + denied + "}});"
                   " IDBFactory.prototype.open = function () {" + denied + "};",
                   "document.getElementById('message')?.textContent")
    wait_for_menu(page)
    check(f"with storage blocked the game plays, the page saying it keeps nothing: {said}",
          "store nothing" in said)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    folder = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    if not os.path.exists(CHROMIUM):
        print("SKIPPED: chromium is not installed (Debian: chromium)")
        return 77
    if not os.path.exists(os.path.join(folder, "index.html")):
        print(f"SKIPPED: no page in {folder} (./build.sh web builds it)")
        return 77
    for name in ("kelvora.js", "kelvora.wasm", "kelvora.data"):
        if not os.path.exists(os.path.join(folder, name)):
            print(f"FAILED: {name} is missing in {folder}")
            return 1

    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_port}/index.html"

    profile = tempfile.mkdtemp(prefix="kelvora-browser-")
    browser = None
    try:
        browser = Browser(profile)
        page = Page(browser)
        page.shots = shots
        play(page, url, shots)
        plain, packed = download_size(folder)
        print(f"download: {plain / 1e6:.2f} MB, {packed / 1e6:.2f} MB compressed")
        print("PASSED")
        return 0
    except (Failure, websocket.WebSocketException, OSError) as error:
        print(f"FAILED: {error}")
        if browser and browser.console:
            print("--- page console")
            print("\n".join(browser.console[-40:]))
        if shots:
            print(f"screenshots are in {shots}")
        return 1
    finally:
        if browser:
            browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    sent = collections.Counter()  # the bodies sent, by path

    def copyfile(self, source, outputfile):
        QuietHandler.sent[self.path.split("?", 1)[0]] += 1
        super().copyfile(source, outputfile)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    sys.exit(main())
