#!/usr/bin/env python3
"""The demo's frame rate and start-up in headless Chromium against a bare
WebGL 2 program of our own drawing the same quads with the same state
(bare_tiles.cpp), side by side in one browser: the two pages take turns,
`rounds` times, each running `seconds` seconds.

    python3 bench/web/run.py [build-web] [seconds] [rounds]

Frame rates: the frames in each whole second after the first (the demo logs
its count once a second; the bare program keeps its own), the median of all
rounds. Neither is held to the display's 60 frames a second: both hand the
browser its turn after each frame through a message to themselves, not an
animation frame. Start-up: the page's clock at the first frame drawn, from
the page's start (navigation), the median of the rounds.
"""

import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
from browser import Browser, Server  # noqa: E402


def run_page(browser, url, seconds):
    browser.open(url)
    browser.wait_for("Module.brimelFirstFrameMs !== undefined", timeout=60)
    first = browser.evaluate("Module.brimelFirstFrameMs")
    time.sleep(seconds)
    return first


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 6
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    server = Server(build)
    browser = Browser()
    demo_fps, bare_fps, demo_start, bare_start = [], [], [], []
    try:
        for _ in range(rounds):
            demo_start.append(run_page(browser, server.url("demo/test.html"), seconds))
            text = browser.read_file("log.txt").decode("cp1251")
            counts = [int(m) for m in re.findall(r"^\[[-\d]+\] (\d+)\r?$", text, re.M)]
            demo_fps += counts[2:]  # the first lines count the set-up's partial seconds
            bare_start.append(run_page(browser, server.url("bench/web/bare_tiles.html"), seconds))
            bare_fps += browser.evaluate("Module.brimelBareFrames")[1:]
    finally:
        browser.close()
        server.close()
    d, b = statistics.median(demo_fps), statistics.median(bare_fps)
    ds, bs = statistics.median(demo_start), statistics.median(bare_start)
    print("frames per second: demo %.0f, bare WebGL %.0f, ratio %.2f (%d and %d seconds)"
          % (d, b, d / b, len(demo_fps), len(bare_fps)))
    print("first frame after the page's start: demo %.0f ms, bare WebGL %.0f ms, ratio %.2f"
          % (ds, bs, ds / bs))


if __name__ == "__main__":
    main()
