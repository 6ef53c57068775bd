#!/usr/bin/env python3
"""The demo test.exe as a user meets it under Wine: a real X display, real
key presses, a screenshot, the exit status and the log.

Usage: with-wine.sh --host demo_program.py <case> <demo folder> <source folder>
(the demo folder holds test.exe, brimel.dll and pattern.bmp)
Cases:
  run              the title, a screenshot against the generator's
                   prediction, the frame rate once a second, Escape, and the
                   log against the Linux demo's
  only_escape      keys other than Escape and a click leave it running
  without_pattern  a missing pattern.bmp is logged and the demo runs
  no_display       no X display: the window's error line, the loop runs on,
                   Ctrl+C ends it

Why a driver on the build machine, not a test program under Wine: what is
checked here lies outside the Windows program, on the X side (window titles
and key presses through xdotool, the picture through import) and in the Unix
process (its exit status, Ctrl+C, an environment without DISPLAY). A Windows
program can start a Unix one with CreateProcess, but gets back neither its
exit status nor its output, so every xdotool call would go through files and
guesses. From here each of these is one ordinary call; the program is
started through Wine's loader as a user's shell starts it (through the
build's wine_run.exe when BRIMEL_WINE_RUN names it, so the status is the exit
code Windows gives), and Ctrl+C goes to its own process.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from demo_frames import differing_pixels, frame_candidates, frame_tiles, predicted_rows, read_bmp24  # noqa: E402

LOADER = os.environ.get("BRIMEL_WINE_LOADER", "/usr/lib/wine/wine64")
# The build's wine_run.exe (see tests/support/wine_run.cpp): the demo's exit
# status is then the code Windows gives for it.
RUNNER = os.environ.get("BRIMEL_WINE_RUN", "")
CLOSE = '"Brimel 0.72" log close'
START = "Engine  : Main Loop start"
STOP = "Engine  : Main Loop stop"
FIRST_TITLE = "fps:0  (640x480)"

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=60)
    return done.stdout.strip()


# ---- the log ----------------------------------------------------------------------


def log_lines(path="log.txt"):
    """(milliseconds since the start line, message) for each line; a line's
    stamp is the time since the line before it."""
    try:
        with open(path, "rb") as f:
            text = f.read().decode("cp1251")
    except FileNotFoundError:
        return []
    lines, now = [], 0
    for raw in text.split("\r\n")[:-1]:
        m = re.match(r"^\[-*([0-9]+)\] (.*)$", raw, re.S)
        if m:
            now += int(m.group(1))
            lines.append((now, m.group(2)))
        else:
            lines.append((now, raw))
    return lines


def messages(lines):
    return [m for _, m in lines]


def loop_numbers(lines):
    """The lines between the loop's start and stop lines."""
    msgs = messages(lines)
    if START not in msgs or STOP not in msgs:
        return None
    return lines[msgs.index(START) + 1 : msgs.index(STOP)]


def check_numbers_once_a_second(lines):
    """The update procedure writes the frame rate once a second: only numbers
    between the loop's start and stop lines, the first 0, as many as whole
    seconds the loop ran plus the one at its start."""
    between = loop_numbers(lines)
    if not check(between is not None, "no loop start or stop line in the log"):
        return
    check(len(between) >= 3, "fewer than three numbers in the log: %r" % between)
    check(all(re.fullmatch(r"[0-9]+", m) for _, m in between), "not only numbers in the loop: %r" % between)
    check(between and between[0][1] == "0", "the first number is not 0: %r" % between[:1])
    msgs = messages(lines)
    ran = lines[msgs.index(STOP)][0] - lines[msgs.index(START)][0]
    check(abs(len(between) - (ran // 1000 + 1)) <= 1,
          "%d numbers in a loop of %d ms, not one a second" % (len(between), ran))


def check_log_matches_linux(lines, source):
    """The lines the Linux demo writes, in the same order. They are kept in
    tests/win32/demo_log_linux.txt, recorded from scripts/run-demo.sh on
    Linux with the time stamps removed and three kinds of line written as
    placeholders, since they report facts of the machine, not of the
    program: "<any>" ends the driver's report lines (its name, version,
    limits and whether it can set the swap interval), "<sound>" stands for
    the sound device's lines, "<numbers>" for the loop's frame rates."""
    with open(os.path.join(source, "tests/win32/demo_log_linux.txt"), encoding="utf-8") as f:
        want = f.read().splitlines()
    got, loop = [], False
    for m in messages(lines):
        if m == STOP:
            loop = False
        elif loop or m.startswith("Sound   : "):
            placeholder = "<numbers>" if loop else "<sound>"
            if got[-1:] != [placeholder]:
                got.append(placeholder)
            continue
        got.append(m)
        loop = loop or m == START
    same = len(want) == len(got) and all(
        g.startswith(w[: -len("<any>")]) if w.endswith("<any>") else g == w for w, g in zip(want, got))
    check(same, "the log differs from the Linux demo's:\n  want %r\n  got  %r" % (want, got))


# ---- the picture ------------------------------------------------------------------


def capture(window):
    """The window's client area as (width, height, rows of RGB bytes)."""
    ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True, timeout=30).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    if not m:
        return 0, 0, []
    w, h = int(m.group(1)), int(m.group(2))
    data = ppm[m.end() :]
    return w, h, [data[y * w * 3 : (y + 1) * w * 3] for y in range(h)]


def check_frame(pattern, window):
    """A screenshot shows, pixel for pixel, the frame the generator predicts:
    the first frame's prediction carried forward by the frames drawn before
    the picture was taken. The picture may catch a frame half drawn to the
    screen; then another is taken."""
    for attempt in range(3):
        w, h, shot = capture(window)
        if not check(w == 640 and h == 480, "the client area is %dx%d, not 640x480" % (w, h)):
            return
        for k, state in frame_candidates(pattern, shot):
            bad = differing_pixels(predicted_rows(pattern, frame_tiles(state)), shot)
            if bad == 0:
                print("the screenshot shows frame %d as predicted" % k)
                return
            print("frame %d: %d pixels differ from the prediction" % (k, bad))
        time.sleep(0.2)
    check(False, "no screenshot showed a predicted frame")


# ---- the program ------------------------------------------------------------------


class Demo:
    def __init__(self, folder, with_pattern=True, env=None):
        if with_pattern:
            shutil.copy(os.path.join(folder, "pattern.bmp"), "pattern.bmp")
        exe = os.path.join(folder, "test.exe")
        command = [LOADER, exe]
        if RUNNER:
            command = [LOADER, RUNNER, "Z:" + os.path.realpath(exe).replace("/", "\\")]
        # A mark in the environment, which Windows hands on to the demo's
        # own process, finds that process under the runner.
        mark = "%d-%d" % (os.getpid(), time.monotonic_ns())
        self.mark = ("BRIMEL_DEMO_RUN=" + mark).encode()
        env = dict(os.environ if env is None else env, BRIMEL_DEMO_RUN=mark)
        self.proc = subprocess.Popen(command, env=env)
        self.window = ""

    def demo_pid(self):
        """The Unix process of test.exe itself (with the runner, a process of
        its own), or None once it is gone."""
        if not RUNNER:
            return self.proc.pid if self.proc.poll() is None else None
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    first = f.read().split(b"\0")[0].decode(errors="replace")
                with open("/proc/%s/environ" % entry, "rb") as f:
                    marked = self.mark in f.read().split(b"\0")
            except OSError:
                continue
            if marked and first.lower().endswith("test.exe"):
                return int(entry)
        return None

    def interrupt(self):
        """Ctrl+C, as a terminal sends it to the program."""
        pid = self.demo_pid()
        if check(pid is not None, "no process of the demo to interrupt"):
            os.kill(pid, signal.SIGINT)

    def find_window(self):
        try:
            out = subprocess.run("timeout 30 xdotool search --sync --name '^fps:' | head -n 1", shell=True,
                                 capture_output=True, text=True, timeout=40).stdout.strip()
        except subprocess.TimeoutExpired:
            out = ""
        self.window = out
        return check(bool(out), "no demo window appeared")

    def title(self):
        return run("xdotool", "getwindowname", self.window)

    def key(self, key):
        # Escape ends the demo on its press: the release may find the window
        # gone, which the X server reports as an error.
        subprocess.run(["xdotool", "key", "--window", self.window, key], capture_output=True, timeout=30)

    def click(self):
        run("xdotool", "mousemove", "--window", self.window, "100", "100", "click", "1")

    def ended(self, seconds):
        """True when the program ended within `seconds`."""
        try:
            self.proc.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.proc.poll() is None:
            pid = self.demo_pid()
            if pid is not None and pid != self.proc.pid:
                os.kill(pid, signal.SIGKILL)
            self.proc.kill()
            self.proc.wait()


def wait_for_log(predicate, seconds):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if predicate(log_lines()):
            return True
        time.sleep(0.1)
    return False


def case_run(folder, source):
    """Title, picture, the frame rate once a second, Escape, the log."""
    width, height, pattern = read_bmp24(os.path.join(folder, "pattern.bmp"))
    check((width, height) == (64, 64), "pattern.bmp is not 64x64")
    demo = Demo(folder)
    try:
        if not demo.find_window():
            return
        check(demo.title() == FIRST_TITLE, "first title %r" % demo.title())
        check_frame(pattern, demo.window)
        time.sleep(3.3)
        later = demo.title()
        check(later != FIRST_TITLE and re.fullmatch(r"fps:[0-9]+  \(640x480\)", later), "later title %r" % later)
        demo.key("Escape")
        if check(demo.ended(10), "Escape did not end the demo"):
            check(demo.proc.returncode == 0, "exit status %d" % demo.proc.returncode)
    finally:
        demo.stop()
    lines = log_lines()
    check(lines and lines[-1][1] == CLOSE, "the close line is not last")
    check_numbers_once_a_second(lines)
    check_log_matches_linux(lines, source)


def case_only_escape(folder, source):
    demo = Demo(folder)
    try:
        if not demo.find_window():
            return
        demo.key("a")
        demo.key("space")
        demo.click()
        check(not demo.ended(1.5), "a key other than Escape or a click ended the demo")
        demo.key("Escape")
        check(demo.ended(10) and demo.proc.returncode == 0, "Escape did not end the demo with status 0")
    finally:
        demo.stop()


def case_without_pattern(folder, source):
    demo = Demo(folder, with_pattern=False)
    try:
        if not demo.find_window():
            return
        time.sleep(0.5)
        demo.key("Escape")
        check(demo.ended(10) and demo.proc.returncode == 0, "Escape did not end the demo with status 0")
    finally:
        demo.stop()
    msgs = messages(log_lines())
    check('Texture : Error Loading "pattern.bmp"' in msgs, "no line for the missing pattern")
    check(STOP in msgs and msgs[-1] == CLOSE, "the loop did not stop, or the close line is not last")


def case_no_display(folder, source):
    """Without an X display the window fails where its class would be
    registered, as on Linux, and the program runs on: its loop writes the
    frame rate until Ctrl+C ends it normally."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    demo = Demo(folder, env=env)
    try:
        def numbers_written(lines):
            msgs = messages(lines)
            return START in msgs and len(msgs) - msgs.index(START) > 3

        running = wait_for_log(numbers_written, 30)
        check(running, "the loop wrote no numbers without a display")
        demo.interrupt()
        check(demo.ended(10) and demo.proc.returncode == 0, "Ctrl+C did not end the demo with status 0")
    finally:
        demo.stop()
    lines = log_lines()
    msgs = messages(lines)
    want = ["Window  : Create main window", 'Window  : Fatal Error "RegisterClassEx"', START, STOP, CLOSE]
    at = 0
    for w in want:
        check(w in msgs[at:], "missing, or out of order: %r" % w)
        at = msgs.index(w, at) + 1 if w in msgs[at:] else at
    for absent in ["OpenGL  : init graphics core", "Window  : Destroy main window"]:
        check(absent not in msgs, "%r without a display" % absent)
    check(msgs and msgs[-1] == CLOSE, "the close line is not last")
    check_numbers_once_a_second(lines)


CASES = {
    "run": case_run,
    "only_escape": case_only_escape,
    "without_pattern": case_without_pattern,
    "no_display": case_no_display,
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, folder, source = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    work = tempfile.mkdtemp(prefix="brimel-demo-")
    os.chdir(work)
    try:
        CASES[case](folder, source)
        if failures or os.environ.get("BRIMEL_SHOW_LOG"):
            print("log.txt:")
            for stamp, message in log_lines():
                print("  [%7d] %s" % (stamp, message))
    finally:
        os.chdir("/")
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
