#!/usr/bin/env python3
"""The web build's programs as a user meets them in a browser: the page
served from the build folder, real key presses, clicks and wheel turns
through the browser's input, screenshots, and the log the program writes to
its file system.

Usage: web_test.py <case> <build folder> <source folder>
Cases:
  demo    the demo: a screenshot against the generator's prediction, the
          frame rate in the title once a second, Escape ends it with the
          loop's lines and the close line last in its log
  input   keys, a click and the wheel reach the message procedure with the
          codes and bits the other systems give
"""

import os
import re
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from browser import Browser, Server  # noqa: E402
from demo_frames import differing_pixels, frame_candidates, frame_tiles, predicted_rows, read_bmp24  # noqa: E402
from png import read_png  # noqa: E402

CLOSE = '"Brimel 0.72" log close'
START = "Engine  : Main Loop start"
STOP = "Engine  : Main Loop stop"

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


def log_messages(browser):
    """The log's lines without their time column."""
    text = browser.read_file("log.txt").decode("cp1251")
    lines = [line.rstrip("\r") for line in text.split("\n") if line.strip()]
    return [re.sub(r"^\[[-\d]+\] ", "", line) for line in lines]


def started(browser, page):
    browser.open(page)
    browser.wait_for("typeof Module !== 'undefined' && Module.brimelStatus === 'running'")


def ended(browser, timeout=20):
    browser.wait_for("Module.brimelStatus !== 'running'", timeout=timeout)
    return browser.evaluate("[Module.brimelStatus, Module.brimelExitCode]")


def case_demo(browser, server, build, _source):
    started(browser, server.url("demo/test.html"))
    # The title: the frame rate once a second, from the first second on (the
    # page's title reads with its runs of spaces made one).
    titles = set()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and len(titles) < 3:
        titles.add(browser.evaluate("document.title"))
        time.sleep(0.1)
    fps = [t for t in titles if re.fullmatch(r"fps:\d+ \(640x480\)", t)]
    check(len(fps) >= 2, "the title did not show the frame rate once a second: %r" % sorted(titles))
    # A screenshot of the canvas against the generator's prediction.
    _, _, pattern = read_bmp24(os.path.join(build, "demo", "pattern.bmp"))
    found = False
    for attempt in range(3):
        with tempfile.NamedTemporaryFile(suffix=".png") as shot_file:
            browser.screenshot(shot_file.name, clip={"x": 0, "y": 0, "width": 640, "height": 480})
            w, h, shot = read_png(open(shot_file.name, "rb").read())
        if not check(w == 640 and h == 480, "the screenshot is %dx%d, not 640x480" % (w, h)):
            break
        for k, state in frame_candidates(pattern, shot):
            bad = differing_pixels(predicted_rows(pattern, frame_tiles(state)), shot)
            if bad == 0:
                print("the screenshot shows frame %d as predicted" % k)
                found = True
                break
            print("frame %d: %d pixels differ from the prediction" % (k, bad))
        if found:
            break
    check(found, "no screenshot showed a predicted frame")
    browser.key("Escape", "Escape", 27)
    status, code = ended(browser)
    check(status == "exited" and code == 0, "Escape ended the demo as %s (%s)" % (status, code))
    lines = log_messages(browser)
    check(START in lines and STOP in lines, "the loop's lines are missing: %r" % lines)
    check(lines and lines[-1] == CLOSE, "the close line is not last: %r" % lines[-3:])


def case_input(browser, server, _build, _source):
    started(browser, server.url("tests/web/probe.html"))
    # Keys go to the canvas that has the focus: the shown window took it.
    browser.wait_for("document.activeElement && document.activeElement.id === 'canvas'")
    browser.key("a", "KeyA", 65, text="a")
    browser.key("ArrowLeft", "ArrowLeft", 37)
    browser.click(10, 20)
    browser.wheel(10, 20, -100)
    browser.key("Escape", "Escape", 27)
    status, code = ended(browser)
    check(status == "exited" and code == 0, "Escape ended the probe as %s (%s)" % (status, code))
    got = [tuple(int(v) for v in line.split()[1:]) for line in log_messages(browser)
           if line.startswith("msg ")]
    WM_KEYDOWN, WM_KEYUP, WM_CHAR = 0x100, 0x101, 0x102
    WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL = 0x201, 0x202, 0x20A
    up = (1 << 30) | (1 << 31)
    want = [
        (WM_KEYDOWN, 0x41, 1 | 0x1E << 16),
        (WM_CHAR, ord("a"), 1 | 0x1E << 16),
        (WM_KEYUP, 0x41, (1 | 0x1E << 16 | up) - (1 << 32)),
        (WM_KEYDOWN, 0x25, 1 | 0x4B << 16 | 1 << 24),
        (WM_KEYUP, 0x25, (1 | 0x4B << 16 | 1 << 24 | up) - (1 << 32)),
        (WM_LBUTTONDOWN, 1, 10 | 20 << 16),
        (WM_LBUTTONUP, 0, 10 | 20 << 16),
        (WM_MOUSEWHEEL, 120 << 16, 10 | 20 << 16),
        (WM_KEYDOWN, 0x1B, 1 | 0x01 << 16),
    ]
    print("messages: %r" % got)
    check(got[:len(want)] == want, "the messages differ:\n  want %r\n  got  %r" % (want, got))


CASES = {"demo": case_demo, "input": case_input}


def main():
    case, build, source = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    server = Server(build)
    browser = Browser()
    try:
        CASES[case](browser, server, build, source)
    except Exception as e:  # a failed step of the driver is a failure of the case
        check(False, "%s: %s" % (type(e).__name__, e))
    finally:
        console = browser.console()
        browser.close()
        server.close()
    if failures:
        print("the page's console:\n  " + "\n  ".join(console[-30:]))
        for f in failures:
            print("FAILED: " + f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
