#!/usr/bin/python3
"""The window's first frame as a user sees it: the real program, the file
dialog opened with 选择头像文件, the path typed, Enter pressed through the X
server (XTest), and the screen read (XGetImage) every millisecond or so until
the picture stands in the crop frame. Run inside tests/e2e/x_session.sh:

    first_frame.py VISAGE SOURCE.bmp RUNS

SOURCE must be bench_make_source's picture (its top-left corner: red 60 or
200 in a 3-pixel checker, little green and blue), which is what is looked
for. Prints the milliseconds from Enter to the first frame of every run and,
when the program was started with VISAGE_TRACE=1, its own marks (same clock,
CLOCK_MONOTONIC) relative to Enter, each with the processor time its thread
used since that thread's mark before (which other load does not stretch)."""

import ctypes
import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))

from window_driver import Program, poll  # noqa: E402

ZPIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, enough to read a ZPixmap's bytes.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


class Screen:
    """The X display as this process reads and drives it."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        assert self.display, "no X display"
        self.root = self.x.XDefaultRootWindow(self.display)

    def pixels(self, left, top, width, height):
        """(red, green, blue) of each pixel of the rectangle, row by row."""
        image = self.x.XGetImage(self.display, self.root, left, top, width, height, ALL_PLANES,
                                 ZPIXMAP)
        assert image, "XGetImage failed"
        i = image.contents
        assert i.bits_per_pixel == 32 and i.width == width and i.height == height, (
            f"{i.width}x{i.height}, {i.bits_per_pixel} bits per pixel, asked {width}x{height}")
        line = i.bytes_per_line
        raw = ctypes.string_at(i.data, line * height)
        self.x.XFree(i.data)
        self.x.XFree(image)
        return [(raw[y * line + 4 * x + 2], raw[y * line + 4 * x + 1], raw[y * line + 4 * x])
                for y in range(height) for x in range(width)]

    def press_enter(self):
        """Sends Return down and up; the moment the press left for the server."""
        code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(b"Return"))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x.XFlush(self.display)
        sent = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XFlush(self.display)
        return sent


def shows_source(pixels):
    """True when most of the pixels are bench_make_source's top-left corner."""
    def corner(p):
        return p[0] in (60, 200) and p[1] < 64 and p[2] < 64

    return sum(map(corner, pixels)) * 4 >= len(pixels) * 3 and {p[0] for p in pixels} == {60, 200}


def open_file_dialog(program, path):
    """选择头像文件 pressed and `path` typed; the file dialog's name on show."""
    dialog, _ = program.wait_side_by_side()
    program.click(program.button("选择头像文件", dialog))
    name = program.wait_for_box()
    box = program.window(name)
    program.key("ctrl+a")
    program.type(path)
    import pyatspi

    edit = poll("the file name field", lambda: pyatspi.findDescendant(
        box, lambda a: a is not None and a.getRole() == pyatspi.ROLE_TEXT
        and a.getState().contains(pyatspi.STATE_FOCUSED)))
    poll("the typed path", lambda: edit.queryText().getText(0, -1) == path)
    return name


TRACE = re.compile(r"^visage-trace (\d+\.\d+) (\d+\.\d+) (.+)$")
# The marks' threads, told by what comes before the colon.
MAIN_THREAD = ("file dialog", "selection", "crop view")


def trace_marks(log, since):
    """The program's own marks written after `since`: (ms after it, processor
    ms its thread used since its mark before, what)."""
    marks, last_cpu = [], {}
    with open(log, encoding="utf-8", errors="replace") as text:
        for line in text:
            match = TRACE.match(line.strip())
            if not match:
                continue
            wall, cpu, what = float(match.group(1)), float(match.group(2)), match.group(3)
            thread = what.split(":")[0]
            thread = "main" if thread in MAIN_THREAD else thread
            used = cpu - last_cpu.get(thread, cpu)
            last_cpu[thread] = cpu
            if wall / 1000 >= since:
                marks.append((wall - since * 1000, used, what))
    return marks


def one_run(screen, visage, source, folder):
    program = Program(visage, folder)
    try:
        open_file_dialog(program, source)
        frame = program.find("画框")
        box = frame.queryComponent().getExtents(0)  # desktop coordinates
        probe = (box.x + box.width // 2 - 8, box.y + box.height // 2 - 8, 16, 16)
        assert box.width > 16 and box.height > 16 and box.x >= 0 and box.y >= 0, (
            f"the frame at {box.x},{box.y} {box.width}x{box.height}")
        assert not shows_source(screen.pixels(*probe)), "the picture shows before Enter"
        time.sleep(0.3)  # the typing's own repaints settle
        enter = screen.press_enter()
        while not shows_source(screen.pixels(*probe)):
            if time.monotonic() - enter > 30:
                raise AssertionError("the picture never showed in the frame")
            time.sleep(0.001)  # the program needs the cores more than this loop
        shown = time.monotonic()
        time.sleep(0.5)  # the marks of the work that follows
        return (shown - enter) * 1000, trace_marks(program.log.name, enter)
    finally:
        program.stop()


def main():
    visage, source, runs = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), int(sys.argv[3])
    screen = Screen()
    times = []
    # Run 0 warms what the first program of a session meets fresh (the file's
    # pages, the libraries, the memory the system hands out), as the command
    # line's first run does; it is shown but not counted.
    for run in range(runs + 1):
        with tempfile.TemporaryDirectory(prefix="visage-first-frame-") as folder:
            ms, marks = one_run(screen, visage, source, folder)
        if run > 0:
            times.append(ms)
        print(f"run {run}{' (warm-up)' if run == 0 else ''}: Enter to first frame {ms:.1f} ms")
        for at, used, what in marks:
            print(f"    {at:8.1f} ms  (cpu +{used:6.1f} ms)  {what}")
        sys.stdout.flush()
    print(f"window: median {statistics.median(times):.1f} ms, min {min(times):.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
