#!/usr/bin/python3
"""Recorded games in the browser page, both ways, in headless Chromium.

    tests/web/recordings_test.py PAGE_FOLDER RUNNER REPLAYS_FOLDER [SHOTS_FOLDER]

The recorded games of REPLAYS_FOLDER, served beside the page, are replayed each in a window of
its own by ?replay=NAME: each ends with the page naming the last picture that `RUNNER --replay`
prints for that file, on the page and in the console. One in another language is refused with
the program's message. A game played in the page is saved by the page's recording control and
replayed by the runner to the page's last picture; dropped on the page, it replays there to the
same picture. A trap of the game's code leaves the page offering the crash recording and the
line that replays it, which the runner replays to the tick of the crash. Exit 77: no page was
built, or chromium or a Python module is missing.
"""
import base64
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as page_test  # noqa: E402  (skips with 77 when its modules are missing)
from browser_test import Browser, Failure, Page, choose, wait_for_menu  # noqa: E402

FIXTURES = ["menus.kvr", "base.kvr", "mission.kvr"]
# The slowest fixture is replayed in real time, as the player watches it: its ticks at 100 a
# second, and a loaded two-core machine.
REPLAY_S = 120
LAST_PICTURE = re.compile(r"replayed (\d+) of (\d+) ticks; last picture ([0-9a-f]{8})")
SAME = "the same as the recorded game's last picture"
SIGSEGV = 11


def runner_replay(runner, path):
    """The runner's report on a recording, and its exit status."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lsan.supp")
    env.setdefault("LSAN_OPTIONS", f"suppressions={os.path.abspath(supp)}")
    # In the runner's folder, beside its data: a data/ folder where the test was started
    # would be read instead.
    done = subprocess.run([runner, "--replay", path], capture_output=True, text=True, env=env,
                          timeout=REPLAY_S, cwd=os.path.dirname(runner))
    return done.stdout + done.stderr, done.returncode


def last_picture(report, what):
    m = LAST_PICTURE.search(report or "")
    if not m:
        raise Failure(f"{what}: no replay report in {report!r}")
    return m.group(3)




def shown(element, containing=""):
    """An expression: the element's text once it is shown (and holds the text given)."""
    return (f"(() => {{ const e = document.getElementById('{element}');"
            f" return !!e && !e.hidden && e.textContent.includes('{containing}') && e.textContent; }})()")


REPORTED = shown("message", "last picture")


class Window:
    """Another window of the browser, with a page of its own that runs while the first one does
    (a tab behind another would get no frames)."""

    def __init__(self, browser, url):
        self.browser = browser
        self.target = browser.call("Target.createTarget", url="about:blank",
                                   newWindow=True)["targetId"]
        self.session = browser.call("Target.attachToTarget", targetId=self.target,
                                    flatten=True)["sessionId"]
        browser.call("Runtime.enable", session=self.session)
        browser.call("Page.navigate", session=self.session, url=url)

    def poll(self, condition, what, timeout=page_test.WAIT_S):
        return self.browser.poll(condition, what, timeout, session=self.session)

    def close(self):
        self.browser.call("Target.closeTarget", targetId=self.target)


def wait_for_download(folder, before, what):
    deadline = time.monotonic() + page_test.WAIT_S
    while True:
        done = [n for n in os.listdir(folder) if n not in before and n.endswith(".kvr")]
        if done:
            return os.path.join(folder, done[0])
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def play(page, url, runner, replays, downloads):
    browser = page.browser

    def check(what, ok):
        if not ok:
            raise Failure(what)
        print(f"ok: {what}")

    # The desktop's recordings, replayed side by side.
    expected = {}
    for name in FIXTURES:
        report, status = runner_replay(runner, os.path.join(replays, name))
        check(f"the runner replays {name} ({status})", status == 0)
        expected[name] = last_picture(report, name)
    windows = {name: Window(browser, f"{url}?replay={name}&lang=cs") for name in FIXTURES}
    for name, window in windows.items():
        report = window.poll(REPORTED, f"the replay of {name} to end", REPLAY_S)
        picture = last_picture(report, f"the page's replay of {name}")
        check(f"{name} replayed in the page ends on the runner's last picture {expected[name]}"
              f" ({picture}), the recorded one", picture == expected[name] and SAME in report)
        check(f"the console has the same line for {name}",
              any(f"last picture {picture}" in line for line in browser.console))
        window.close()

    # Another language than the recorded one: refused as the program refuses it.
    page.open(f"{url}?replay={FIXTURES[0]}&lang=en")
    refusal = browser.poll(shown("notice"), "the refusal")
    check("a recording of another language is refused with the program's message",
          "cannot be replayed here: it was recorded in the language cs" in refusal)

    # A game played in the page, saved by its recording control.
    browser.complaints.clear()  # the refusal's, on standard error
    page.open(f"{url}?lang=cs")
    main, _ = wait_for_menu(page)
    newgame = choose(page, 320, 220, "the new-game menu", main, page_test.MENU_CAPTION, 300)
    choose(page, 320, 220, "the story", newgame)
    before = set(os.listdir(downloads))
    page.click_element("record")
    saved = wait_for_download(downloads, before, "the saved recording")
    report, status = runner_replay(runner, saved)
    check(f"the runner replays the page's recording to the page's last picture: {report.strip()}",
          status == 0 and SAME in report)
    picture = last_picture(report, "the runner's replay of the page's recording")
    check("the game went on while its recording was saved", page.browser.evaluate(
        "document.getElementById('cover').hidden"))
    check("no error or warning on the console while playing" +
          "".join(f"; {line}" for line in browser.complaints), not browser.complaints)

    # The page's recording dropped on the page: the page starts again and replays it.
    with open(saved, "rb") as f:
        data = base64.b64encode(f.read()).decode()
    page.leaving()
    browser.evaluate(
        f"(() => {{ const bytes = Uint8Array.from(atob('{data}'), c => c.charCodeAt(0));"
        " const files = new DataTransfer(); files.items.add(new File([bytes], 'played.kvr'));"
        " for (const type of ['dragover', 'drop']) window.dispatchEvent(new DragEvent(type,"
        " {dataTransfer: files, cancelable: true})); })()")
    report = browser.poll(REPORTED, "the dropped recording's replay to end", REPLAY_S)
    check(f"dropped on the page, it replays to the same last picture: {report.strip()}",
          last_picture(report, "the dropped replay") == picture and SAME in report)

    # A trap in the game's code: the page offers the crash recording and the line to replay it.
    page.open(f"{url}?lang=cs")
    wait_for_menu(page)
    browser.evaluate("CanvasRenderingContext2D.prototype.putImageData = function () {"
                     " throw new WebAssembly.RuntimeError('memory access out of bounds'); }")
    page.mouse("mouseMoved", 300, 300)  # the pointer drawn elsewhere: a picture to put
    notice = browser.poll(shown("notice"), "the crash notice")
    line = re.search(r"kelvora --replay (crash-[0-9.-]+\.kvr)", notice)
    check(f"after a trap the page offers the crash recording: {notice}", line)
    before = set(os.listdir(downloads))
    browser.evaluate("document.querySelector('#notice a').click()")
    crash = wait_for_download(downloads, before, "the crash recording")
    check("the crash recording downloads under the name the line gives",
          os.path.basename(crash) == line.group(1))
    report, status = runner_replay(runner, crash)
    check(f"the runner replays the crash recording to the crash: {report.strip()}",
          status == 0 and f"stopped by signal {SIGSEGV} during tick" in report)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    folder, runner, replays = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.path.exists(page_test.CHROMIUM):
        print("SKIPPED: chromium is not installed (Debian: chromium)")
        return 77
    if not os.path.exists(os.path.join(folder, "index.html")):
        print(f"SKIPPED: no page in {folder} (./build.sh web builds it)")
        return 77

    # The recorded games beside the page's files.
    class Handler(http.server.SimpleHTTPRequestHandler):
        def translate_path(self, path):
            name = os.path.basename(path.split("?", 1)[0])
            if name in FIXTURES:
                return os.path.join(replays, name)
            return super().translate_path(path)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_port}/index.html"
    profile = tempfile.mkdtemp(prefix="kelvora-recordings-")
    downloads = os.path.join(profile, "downloads")
    os.makedirs(downloads)
    browser = None
    try:
        browser = Browser(os.path.join(profile, "browser"))
        browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        page = Page(browser)
        browser.viewport(800, 600)
        play(page, url, runner, replays, downloads)
        print("PASSED")
        return 0
    except (Failure, OSError, subprocess.TimeoutExpired) as error:
        print(f"FAILED: {error}")
        if browser and browser.console:
            print("--- page console")
            print("\n".join(browser.console[-40:]))
        return 1
    finally:
        if browser:
            browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
