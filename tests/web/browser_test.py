#!/usr/bin/python3
"""Plays the browser edition in headless Chromium, driven through the DevTools protocol.

    tests/web/browser_test.py PAGE_FOLDER [SHOTS_FOLDER]

Serves PAGE_FOLDER on 127.0.0.1, waits for the main menu, walks to the base through the new
game and the story, turns the frame-rate switch off on the options screen, reloads the page and
checks that the switch stayed off. Prints the time to the first main-menu frame and the page's
download size. Exit 77: no page was built, or chromium or a Python module is missing.
"""
import base64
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
SCALE = 2  # the page shows every game pixel as 2 x 2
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
        self.process = subprocess.Popen(
            [CHROMIUM, "--headless=new", "--no-sandbox", "--no-first-run", "--mute-audio",
             "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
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
        self.socket = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=WAIT_S)
        self.next_id = 0
        self.console = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.call(f"{domain}.enable", session=True)

    def call(self, method, session=False, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        self.socket.send(json.dumps(message))
        while True:
            try:
                reply = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                raise Failure(f"{method} had no answer")
            if reply.get("method") == "Runtime.consoleAPICalled":
                args = reply["params"]["args"]
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif reply.get("method") == "Runtime.exceptionThrown":
                details = reply["params"]["exceptionDetails"]
                self.console.append(details.get("exception", {}).get("description")
                                    or details.get("text", "exception"))
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error']}")
                return reply["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True, awaitPromise=True)
        return result["result"].get("value")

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

    def canvas_origin(self):
        # Asked each time: the page's layout may still move while it loads.
        box = self.browser.evaluate(
            "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")
        if not box or box[2] != 640 * SCALE or box[3] != 488 * SCALE:
            raise Failure(f"the canvas is not shown at twice 640 x 488: {box}")
        return box[0], box[1]

    def shot(self):
        """The canvas's own pixels, one per game pixel (the game draws on a 2D canvas)."""
        self.canvas_origin()
        data = self.browser.evaluate("Module.canvas.toDataURL('image/png')")
        if not data:
            raise Failure("the canvas gave no picture")
        return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")

    def whole_page(self):
        data = self.browser.call("Page.captureScreenshot", session=True, format="png",
                                 captureBeyondViewport=True)["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def mouse(self, kind, x, y):
        ox, oy = self.canvas_origin()
        self.browser.call("Input.dispatchMouseEvent", session=True, type=kind,
                          x=ox + (x + 0.5) * SCALE, y=oy + (y + 0.5) * SCALE,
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

    def park(self):
        self.mouse("mouseMoved", *PARK)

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


def play(page, url, shots):
    def keep(name, image):
        if shots:
            image.save(os.path.join(shots, name + ".png"))

    def check(what, ok):
        if not ok:
            raise Failure(what)
        print(f"ok: {what}")

    page.open(url)
    main, first_frame = wait_for_menu(page)
    keep("main", main)
    keep("page", page.whole_page())
    print(f"first main-menu frame after {first_frame:.2f} s")
    check("the FPS overlay is drawn", count_red(main, FPS_OVERLAY) > 15)

    story, base = walk_to_base(page, main, keep)
    check("the base screen is shown after the story", changed(story, base, FULL) > 50000)
    options = choose(page, 320, 285, "the options screen", base)
    keep("options", options)
    page.press(208, 435)  # the frame-rate switch
    wait_until(page, "the FPS overlay to go", lambda image: count_red(image, FPS_OVERLAY) < 5)
    page.park()
    switched = wait_for_rest(page, "the options screen")
    keep("options_nofps", switched)
    check("the switch reads false now", changed(options, switched, FPS_SWITCH) > 20)
    clicked = page.browser.evaluate("performance.now()")
    choose(page, 320, 428, "the base again", switched)  # the settings are saved on the way out
    stored = page.browser.evaluate(
        "new Promise(done => { const t = Date.now(); (function poll() {"
        f" if (Module.storedAt > {clicked}) return done("
        " FS.readFile('/storage/Config.ini', {encoding: 'utf8'}).includes('ShowFrameRate=0'));"
        " if (Date.now() - t > 5000) return done(false); setTimeout(poll, 50); })(); })")
    check("Config.ini with ShowFrameRate=0 went to the browser storage", stored)

    page.reload()
    again, reload_frame = wait_for_menu(page)
    keep("main_reloaded", again)
    print(f"first main-menu frame after a reload {reload_frame:.2f} s")
    check("after the reload the FPS overlay stays off", count_red(again, FPS_OVERLAY) < 5)
    _, base = walk_to_base(page, again, lambda name, image: keep(name + "_reloaded", image))
    reloaded = choose(page, 320, 285, "the options screen", base)
    keep("options_reloaded", reloaded)
    check("the options screen shows the switch still off",
          changed(switched, reloaded, FPS_SWITCH) < changed(options, reloaded, FPS_SWITCH))

    page.key("Escape", "Escape")
    ended = page.browser.evaluate(
        "new Promise(done => { const t = Date.now(); (function poll() {"
        " if (!document.getElementById('cover').hidden)"
        " return done(document.getElementById('status').textContent);"
        " if (Date.now() - t > 15000) return done(''); setTimeout(poll, 50); })(); })")
    check("Escape ends with the page asking for a key", "klávesu" in (ended or ""))
    page.leaving()
    page.key("Space", " ")
    wait_for_menu(page)
    check("a key starts a new game at the main menu", True)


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
    def log_message(self, *args):
        pass


if __name__ == "__main__":
    sys.exit(main())
