#!/usr/bin/python3
"""What the browser page costs in headless Chromium, all of Chromium's processes together (but
the pages of Chromium's own window), beside the browser floor measured in the same run.

    bench/web/cpu.py PAGE_FOLDER [SECONDS]

The floor is a bare SDL page (bench/platform/BrowserFloor.cpp, built here with the browser edition's
libraries) that puts a changing 640 x 480 picture on its canvas every animation frame at the
size of the game page's canvas. The game page is measured idle on its main menu (the pointer
still), hidden behind another tab, and walking in the mission; the floor page hidden the same
way shows what Chromium itself spends on a hidden tab and the tab in front of it. The page is
measured once its service worker has stored the files for visits without a network. Prints one
line per figure, as bench/game/cpu.sh does: measure <TAB> figure <TAB> target <TAB> unit. With
BREAKDOWN set, each figure's busiest processes and threads go to standard error. Exit 77: no
page, or Chromium or a Python module is missing.
"""
import functools
import http.server
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
spec = importlib.util.spec_from_file_location("browser_test",
                                              os.path.join(ROOT, "tests/web/browser_test.py"))
browser_test = importlib.util.module_from_spec(spec)
spec.loader.exec_module(browser_test)

FLOOR_HTML = """<!doctype html><html><body style="margin:0">
<canvas id="canvas" oncontextmenu="event.preventDefault()"></canvas>
<script>var Module = {canvas: document.getElementById('canvas'),
  arguments: [new URLSearchParams(location.search).get('size') || '640x480']};</script>
<script src="floor.js"></script></body></html>
"""


def process_tree(root):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def run_times(pids):
    """Run time of each thread of the processes in nanoseconds, by (pid, tid): the scheduler's
    own account, far finer than the 10 ms clock ticks of /proc/PID/stat, which put a still page's
    cost at a few ticks."""
    total = {}
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tasks:
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total[(pid, int(tid))] = int(f.read().split()[0])
            except (OSError, IndexError, ValueError):
                pass
    return total


def kind(pid):
    """The Chromium process's part: browser, renderer, gpu-process, a utility's service, or
    browser-ui (a renderer of Chromium's own window, such as its address bar's popup)."""
    try:
        with open(f"/proc/{pid}/cmdline") as f:
            # Chromium's children rewrite their command line as one line with spaces.
            args = f.read().replace("\0", " ").split()
    except OSError:
        return "?"
    if "--top-chrome-webui" in args:
        return "browser-ui"
    found = {a.split("=", 1)[0]: a.split("=", 1)[1] for a in args if "=" in a}
    part = found.get("--type", "browser")
    if part == "utility":
        part = found.get("--utility-sub-type", part).rsplit(".", 1)[-1]
    return part


def thread_name(pid, tid):
    try:
        with open(f"/proc/{pid}/task/{tid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def counted(browser):
    """Chromium's processes but those of its own window: the pages of its user interface, which
    it starts and readies on its own schedule (the first switch to a new tab keeps one busy for
    half a minute), whatever the page."""
    return [pid for pid in process_tree(browser.process.pid) if kind(pid) != "browser-ui"]


def percent(browser, seconds, label):
    """Percent of one core that Chromium's processes took over the seconds; a thread that ends
    meanwhile counts up to its last reading. With BREAKDOWN set, where it went goes to standard
    error: each process's part and its busiest threads."""
    before = run_times(counted(browser))
    last = dict(before)
    start = time.monotonic()
    end = start + seconds
    while time.monotonic() < end:
        time.sleep(min(0.5, max(0.0, end - time.monotonic())))
        last.update(run_times(counted(browser)))
    elapsed = time.monotonic() - start
    used = {key: last[key] - before.get(key, 0) for key in last}
    if os.environ.get("BREAKDOWN"):
        threads = {}
        for (pid, tid), ns in used.items():
            name = f"{kind(pid)}/{thread_name(pid, tid)}"
            threads[name] = threads.get(name, 0) + ns
        busiest = sorted(threads.items(), key=lambda item: -item[1])[:12]
        print(f"{label}: " + ", ".join(f"{name} {100 * ns / 1e9 / elapsed:.2f}"
                                       for name, ns in busiest if ns > 0), file=sys.stderr)
    return 100.0 * sum(used.values()) / 1e9 / elapsed


def hidden_percent(browser, seconds, label):
    """The page behind a new tab, once the browser has settled after the switch: the first
    seconds are Chromium's own work for the tab in front. Shown again after."""
    browser.hide_page()
    time.sleep(3)
    figure = percent(browser, seconds, label)
    browser.show_page()
    return figure


def serve(folder):
    handler = functools.partial(browser_test.QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def build_floor(folder):
    prefix = subprocess.run([os.path.join(ROOT, "tools/web/build-libs.sh")], check=True,
                            capture_output=True, text=True).stdout.strip()
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    subprocess.run(["em++", "-O2", os.path.join(ROOT, "bench/platform/BrowserFloor.cpp"),
                    f"-I{prefix}/include/SDL2", f"{prefix}/lib/libSDL2.a",
                    "-o", os.path.join(folder, "floor.js")], check=True, env=env)
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(FLOOR_HTML)


def line(measure, figure, target, unit):
    print(f"{measure}\t{figure:.2f}\t{target}\t{unit}" if figure is not None
          else f"{measure}\t\t{target}\t{unit}", flush=True)


def walk(page, stop):
    """Walks in a square until stopped, so that the view keeps moving."""
    while not stop.is_set():
        for code, key in (("ArrowRight", "ArrowRight"), ("ArrowDown", "ArrowDown"),
                          ("ArrowLeft", "ArrowLeft"), ("ArrowUp", "ArrowUp")):
            page.browser.call("Input.dispatchKeyEvent", session=True, type="rawKeyDown",
                              code=code, key=key)
            stop.wait(1.5)
            page.browser.call("Input.dispatchKeyEvent", session=True, type="keyUp", code=code,
                              key=key)
            if stop.is_set():
                return


def main():
    folder = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    if not os.path.exists(os.path.join(folder, "index.html")):
        print(f"SKIPPED: no page in {folder} (./build.sh web builds it)", file=sys.stderr)
        return 77
    if not shutil.which("em++"):
        print("SKIPPED: em++ is missing (Debian: emscripten)", file=sys.stderr)
        return 77
    work = tempfile.mkdtemp(prefix="kelvora-webbench-")
    floor_folder = os.path.join(work, "floor")
    os.mkdir(floor_folder)
    build_floor(floor_folder)
    game_server, floor_server = serve(folder), serve(floor_folder)
    profile = os.path.join(work, "profile")
    browser = browser_test.Browser(profile)
    try:
        page = browser_test.Page(browser)
        page.open(f"http://127.0.0.1:{game_server.server_port}/index.html")
        main_menu, _ = browser_test.wait_for_menu(page)
        # The first visit's copy of the page for visits without a network is made first: its
        # download and storing is the visit's, not the running page's.
        browser.poll("navigator.serviceWorker.controller"
                     " && caches.match('kelvora.data').then(Boolean)",
                     "the service worker to keep the page's files")
        page.park()
        width, height = browser.evaluate("[Module.canvas.width, Module.canvas.height]")
        time.sleep(1)
        idle = percent(browser, seconds, "main menu idle")
        hidden = hidden_percent(browser, seconds, "hidden")
        newgame = browser_test.choose(page, 320, 220, "the new-game menu", main_menu,
                                      browser_test.MENU_CAPTION, 300)
        story = browser_test.choose(page, 320, 220, "the story", newgame)
        base = browser_test.choose(page, 320, 448, "the base", story)
        page.press(320, 109)  # the mission
        browser_test.wait_for_change(page, "the mission", base)
        page.park()
        stop = threading.Event()
        walker = threading.Thread(target=walk, args=(page, stop))
        walker.start()
        time.sleep(1)
        walking = percent(browser, seconds, "walking")
        stop.set()
        walker.join()

        page.open(f"http://127.0.0.1:{floor_server.server_port}/index.html?size={width}x{height}")
        browser.poll("typeof Browser === 'object' && Browser.mainLoop.currentFrameNumber > 10",
                     "the floor page's frames")
        time.sleep(1)
        floor = percent(browser, seconds, "floor")
        hidden_floor = hidden_percent(browser, seconds, "floor hidden")
    finally:
        browser.close()
        game_server.shutdown()
        floor_server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    line(f"browser floor: SDL page, a changing 640 x 480 picture at {width} x {height} every"
         " animation frame (% of a core)", floor, "", "%")
    line("browser page, main menu idle (% of a core)", idle, 3, "%")
    line("browser floor, hidden behind another tab (% of a core)", hidden_floor, "", "%")
    line("browser page, hidden (% of a core)", hidden, 0.5, "%")
    line("browser page, walking (% of a core)", walking, "", "%")
    line("browser page, walking / browser floor", walking / floor if floor else None, 0.8, "x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
