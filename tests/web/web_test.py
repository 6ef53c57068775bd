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
  gl_fixup  the GL fix-up layer's own cases, on WebGL 2 and on WebGL 1
  sound   a sample played at the device's rate is the mix, frame for frame
  textures  a picture in each format the engine loads, through ITex, drawn
  examples  each example runs a few frames unattended and ends cleanly with
          its capture; the sound example's mix, tapped where the page hands
          it to the browser, pans its sources and plays its music
"""

import math
import os
import re
import struct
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
    # The extension groups the engine reads, as WebGL with our GL layer offers them.
    for group, result in (("WGL_EXT_swap_control", "Fail"), ("GL_ARB_multitexture", "Ok"),
                          ("GL_EXT_framebuffer_object", "Ok"), ("GL_ARB_shading_language", "Ok"),
                          ("GL_ARB_vertex_buffer_object", "Ok")):
        check(any(re.fullmatch(r"OpenGL  : - %s\t+: %s" % (group, result), l) for l in lines),
              "no line for %s: %s" % (group, result))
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


def read_bmp(data):
    """A 24- or 32-bit bottom-up BMP as (width, height, rows of RGB bytes)."""
    u32 = lambda o: int.from_bytes(data[o:o + 4], "little")
    w, h, offset, bits = u32(18), u32(22), u32(10), int.from_bytes(data[28:30], "little")
    step = bits // 8
    stride = (w * step + 3) & ~3
    rows = []
    for y in range(h):
        src = data[offset + (h - 1 - y) * stride:][:w * step]
        row = bytearray(w * 3)
        row[0::3], row[1::3], row[2::3] = src[2::step], src[1::step], src[0::step]
        rows.append(bytes(row))
    return w, h, rows


def pixel(rows, x, y):
    return tuple(rows[y][x * 3:x * 3 + 3])


def near(got, want, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(got, want))


def tone(samples, channel, frequency, rate=44100):
    """The strength of one frequency in one channel (Goertzel)."""
    coeff = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for v in samples[channel::2]:
        s1, s2 = v + coeff * s1 - s2, s1
    return math.sqrt(max(s1 * s1 + s2 * s2 - coeff * s1 * s2, 0)) / max(len(samples) // 2, 1)


def run_example(browser, server, name, frames):
    browser.open(server.url("examples/%s/%s.html?BRIMEL_EXAMPLE_FRAMES=%d" % (name, name, frames)))
    browser.wait_for("typeof Module !== 'undefined' && Module.brimelStatus !== undefined")
    if name == "sound":
        browser.wait_for("Module.brimelAudioTap !== undefined || Module.brimelStatus !== 'running'")
        browser.evaluate("Module.brimelAudioTap && Module.brimelAudioTap()")
    status, code = ended(browser, timeout=60)
    check(status == "exited" and code == 0, "%s ended as %s (%s)" % (name, status, code))
    lines = log_messages(browser)
    check(STOP in lines, "%s: no loop stop line" % name)
    check(lines and lines[-1] == CLOSE, "%s: the close line is not last" % name)
    for line in lines:
        check("Error" not in line and "Can't" not in line, "%s logged %r" % (name, line))
    w, h, shot = read_bmp(browser.read_file("screenshot.bmp"))
    check((w, h) == (640, 480), "%s: the capture is %dx%d" % (name, w, h))
    return lines, shot


def case_examples(browser, server, _build, _source):
    lines, shot = run_example(browser, server, "text", 5)
    # Each colour line in its own colour and no other; the Cyrillic line's
    # glyphs cover the width measured for it; the bar under the centred line
    # is exactly the measured width (the desktop examples test's checks).
    colours = {"red": lambda r, g, b: r > 180 and g < 90 and b < 90,
               "green": lambda r, g, b: g > 180 and r < 90 and b < 90,
               "blue": lambda r, g, b: b > 180 and r < 140 and 90 < g < 200}
    bands = {"red": (80, 112), "green": (120, 152), "blue": (160, 184)}

    def count(y0, y1, test):
        return sum(1 for y in range(y0, y1) for x in range(640) if test(*pixel(shot, x, y)))

    for name, (y0, y1) in bands.items():
        check(count(y0, y1, colours[name]) > 200, "text: no %s line" % name)
        for other in colours:
            if other != name:
                check(count(y0, y1, colours[other]) == 0, "text: %s in the %s line" % (other, name))

    def logged_number(prefix):
        found = [l[len(prefix):].split()[0] for l in lines if l.startswith(prefix)]
        return int(found[0]) if found else 0

    cyrillic = logged_number("Cyrillic line: ")
    check(cyrillic > 42 * 5, "text: the Cyrillic line has next to no width (%d)" % cyrillic)
    xs = [x for y in range(220, 256) for x in range(640)
          if (lambda r, g, b: r > 150 and g > 150 and b < 140)(*pixel(shot, x, y))]
    check(xs and min(xs) <= 24 and 20 + cyrillic * 9 // 10 <= max(xs) <= 20 + cyrillic + 2,
          "text: the Cyrillic glyphs span %s, measured %d" % ((min(xs), max(xs)) if xs else None, cyrillic))
    centred = logged_number("Centred line: ")
    bar = [x for x in range(640) if near(pixel(shot, x, 338), (255, 153, 0), 20)]
    check(centred > 0 and bar and abs(min(bar) - (640 - centred) // 2) <= 1
          and abs(max(bar) + 1 - ((640 - centred) // 2 + centred)) <= 1,
          "text: the bar spans %s for a centred width of %d" % ((min(bar), max(bar)) if bar else None, centred))

    lines, shot = run_example(browser, server, "mesh", 10)
    check("VBuffer : Compile #0\t( 0: 36 1: 24 2: 24 4: 24 )" in lines, "mesh: the cube's buffer line")
    check(sum(1 for l in lines if l.startswith("Shader  : Compile #")) == 2, "mesh: two shader lines")
    blue = cyan = red = 0
    for y in range(190, 290):
        for x in range(270, 370):
            r, g, b = pixel(shot, x, y)
            blue += b > 110 and r < 30 and g < 30
            cyan += b > 110 and g > 110 and r < 30
            red += r > 100
    check(blue > 1000 and cyan > 1000 and red == 0,
          "mesh: the cube is not drawn through its shader (blue %d, cyan %d, red %d)" % (blue, cyan, red))

    # Both quads show the texture drawn in the first pass, in the BMP capture
    # of the last frame and the TGA capture of the first.
    lines, shot = run_example(browser, server, "render_to_texture", 10)
    tga = browser.read_file("first_frame.tga")
    check(len(tga) == 18 + 3 * 640 * 480, "render_to_texture: first_frame.tga has %d bytes" % len(tga))
    if len(tga) == 18 + 3 * 640 * 480:
        bottom_up = not (tga[17] & 0x20)
        rows = [tga[18 + y * 1920:18 + (y + 1) * 1920] for y in range(480)]
        rows = rows[::-1] if bottom_up else rows
        first = [bytes(b for i in range(0, 1920, 3) for b in (r[i + 2], r[i + 1], r[i])) for r in rows]
        for label, im in (("last frame", shot), ("first frame", first)):
            check(near(pixel(im, 20, 450), (41, 41, 41), 4), "render_to_texture %s: the window's background" % label)
            for x0 in (40, 344):
                check(near(pixel(im, x0 + 4, 364), (0, 89, 0), 6),
                      "render_to_texture %s: the texture's background at %d" % (label, x0))
                for name, test in (("red", lambda r, g, b: r > 200 and g < 60 and b < 60),
                                   ("green", lambda r, g, b: g > 200 and r < 60 and b < 60),
                                   ("blue", lambda r, g, b: b > 200 and r < 60 and g < 60)):
                    n = sum(1 for y in range(112, 368) for x in range(x0, x0 + 256) if test(*pixel(im, x, y)))
                    check(n > 20, "render_to_texture %s: no %s corner in the quad at %d" % (label, name, x0))

    lines, shot = run_example(browser, server, "sound", 240)
    check("Sound   : DirectSound Initialized" in lines, "sound: no device line")
    check(near(pixel(shot, 120, 240), (255, 51, 51)) and near(pixel(shot, 520, 240), (51, 255, 51)),
          "sound: the sources are not drawn where they sound")
    tapped = browser.evaluate(
        "(() => { const out = []; for (const b of Module.brimelAudioTapped) for (const v of b) out.push(v);"
        " return out; })()")
    check(len(tapped) > 44100, "sound: less than half a second was played (%d samples)" % len(tapped))
    if len(tapped) > 44100:
        noise = max(tone(tapped, 0, 1000), tone(tapped, 1, 1000)) + 1
        beep_l, beep_r = tone(tapped, 0, 882), tone(tapped, 1, 882)
        blip_l, blip_r = tone(tapped, 0, 1470), tone(tapped, 1, 1470)
        music_l, music_r = tone(tapped, 0, 220), tone(tapped, 1, 220)
        print("tones: beep %.1f/%.1f blip %.1f/%.1f music %.1f/%.1f noise %.1f"
              % (beep_l, beep_r, blip_l, blip_r, music_l, music_r, noise))
        check(beep_l > 2 * beep_r and beep_r > 20 * noise, "sound: the left source does not pan left")
        check(blip_r > 2 * blip_l, "sound: the right source does not pan right")
        check(music_l > 20 * noise and abs(music_l / max(music_r, 1e-9) - 1) < 0.1,
              "sound: the music is missing or not centred")


def case_gl_fixup(browser, server, _build, _source):
    for version in ("2", "1"):
        browser.open(server.url("tests/web/gl_fixup_test.html?BRIMEL_WEBGL=" + version))
        browser.wait_for("Module.calledRun === true", timeout=60)
        deadline = time.monotonic() + 60
        while "DONE" not in browser.console() and time.monotonic() < deadline:
            time.sleep(0.1)
        lines = [l for l in browser.console() if l.startswith(("PASS", "FAIL", "DONE"))]
        passed = [l for l in lines if l.startswith("PASS")]
        check("DONE" in lines, "WebGL %s: the GL test did not finish: %r" % (version, lines[-3:]))
        for line in lines:
            check(not line.startswith("FAIL"), "WebGL %s: %s" % (version, line))
        check(len(passed) >= 16, "WebGL %s: only %d cases passed" % (version, len(passed)))
        print("WebGL %s: %d cases passed" % (version, len(passed)))


def case_sound(browser, server, _build, _source):
    """The mix the page hands to the browser is the sample itself, frame for
    frame: a tone of whole periods at the device's rate, from the listener's
    place (both channels at full gain), looping with no seam."""
    browser.open(server.url("tests/web/sound_probe.html"))
    browser.wait_for("Module.brimelAudioTap !== undefined || Module.brimelStatus === 'exited'")
    browser.evaluate("Module.brimelAudioTap && Module.brimelAudioTap()")
    status, code = ended(browser)
    check(status == "exited" and code == 0, "the sound probe ended as %s (%s)" % (status, code))
    tapped = browser.evaluate(
        "(() => { const out = []; for (const b of Module.brimelAudioTapped) for (const v of b) out.push(v);"
        " return out; })()")
    rate, frames = 44100, 4410
    tone = [round(26000 * math.sin(2 * math.pi * 1000 * i / rate)) for i in range(frames)]
    left, right = tapped[0::2], tapped[1::2]
    check(left == right, "the centred sample differs between the channels")
    start = next((i for i, v in enumerate(left) if v != 0), None)
    if not check(start is not None, "the mix was silent (%d frames tapped)" % len(left)):
        return
    # The first sounding frame is the tone's first non-zero one; from there
    # on every frame is the sample's, across the loop's seams.
    played = left[start:]
    offset = 1  # tone[0] is 0
    exact = 0
    while exact < len(played) and played[exact] == tone[(offset + exact) % frames]:
        exact += 1
    print("%d frames tapped; %d frames from the first sound on equal the sample" % (len(left), exact))
    check(exact >= rate, "the mix parts from the sample after %d frames (of %d)" % (exact, len(played)))

    # The Ogg stream: the file decoded, frame for frame, from its first sound.
    browser.open(server.url("tests/web/sound_probe.html?PROBE_OGG=1"))
    browser.wait_for("Module.brimelAudioTap !== undefined || Module.brimelStatus === 'exited'")
    browser.evaluate("Module.brimelAudioTap && Module.brimelAudioTap()")
    status, code = ended(browser)
    check(status == "exited" and code == 0, "the Ogg probe ended as %s (%s)" % (status, code))
    tapped = browser.evaluate(
        "(() => { const out = []; for (const b of Module.brimelAudioTapped) for (const v of b) out.push(v);"
        " return out; })()")
    raw = browser.read_file("reference.raw")
    reference = list(struct.unpack("<%dh" % (len(raw) // 2), raw))
    first = lambda samples: next((i - i % 2 for i, v in enumerate(samples) if v != 0), len(samples))
    want, got = reference[first(reference):], tapped[first(tapped):]
    same = 0
    while same < min(len(want), len(got)) and want[same] == got[same]:
        same += 1
    print("Ogg stream: %d of the file's %d samples played as decoded" % (same, len(want)))
    check(len(want) > 44100 and same == len(want),
          "the Ogg stream parts from the decoded file at sample %d of %d" % (same, len(want)))


def case_textures(browser, server, _build, _source):
    """One picture in every format the engine loads (PNG, JPEG, GIF from the
    fixtures; BMP and TGA made by the program), each through ITex into a
    texture and drawn: each quad shows its four quadrants' colours."""
    browser.open(server.url("tests/web/texture_probe.html"))
    browser.wait_for("typeof Module !== 'undefined' && Module.brimelStatus !== undefined")
    status, code = ended(browser, timeout=60)
    check(status == "exited" and code == 0, "the texture probe ended as %s (%s)" % (status, code))
    lines = log_messages(browser)
    for line in lines:
        check("Error" not in line and "Can't" not in line, "the texture probe logged %r" % line)
    _, _, shot = read_bmp(browser.read_file("textures.bmp"))
    want = ((0, 0, (255, 0, 0)), (1, 0, (0, 255, 0)), (0, 1, (0, 0, 255)), (1, 1, (255, 255, 255)))
    for i, name in enumerate(("PNG", "JPEG", "GIF", "BMP", "TGA")):
        for qx, qy, colour in want:
            got = pixel(shot, 8 + 40 * i + 8 + 16 * qx, 8 + 8 + 16 * qy)
            check(near(got, colour, 24), "%s: quadrant %d,%d is %r, not %r" % (name, qx, qy, got, colour))


CASES = {"demo": case_demo, "input": case_input, "examples": case_examples, "gl_fixup": case_gl_fixup,
         "sound": case_sound, "textures": case_textures}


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
        # Less the notices Emscripten's runtime prints on every page.
        console = [l for l in console if not l.startswith(("WARNING: using emscripten GL",
                                                             "Blocking on the main thread"))]
        print("the page's console:\n  " + "\n  ".join(console[-30:]))
        for f in failures:
            print("FAILED: " + f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
