"""Drives the real program as a user would: input only through the X server
(xdotool, which sends XTest events), controls found through the accessibility
bus (AT-SPI) by their accessible names. Every wait polls with a deadline."""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi

TIMEOUT = float(os.environ.get("VISAGE_E2E_TIMEOUT", "60"))
DIALOG_TITLE = "KoruHoshiro头像制作辅助工具 for PK   v1.3"
PREVIEW_TITLE = "预览"
REVIEW_TITLE = "审阅文件夹"


def poll(what, probe, timeout=TIMEOUT):
    """The first true value `probe` gives, asking every 50 ms."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.05)


def run_reported(name, body):
    """Runs `body(folder)` in a fresh folder: 0 when it passes; 1, with the
    program's output and the failure on stderr, when it fails."""
    with tempfile.TemporaryDirectory(prefix="visage-e2e-") as folder:
        try:
            body(folder)
        except Exception as failure:
            log = os.path.join(folder, "visage.log")
            if os.path.exists(log):
                sys.stderr.write(open(log, encoding="utf-8", errors="replace").read())
            sys.stderr.write(f"FAILED {name}: {failure}\n")
            return 1
    print(f"passed {name}")
    return 0


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Program:
    """One run of the window, started in `folder` (where BMPOUT goes)."""

    def __init__(self, program, folder, args=(), env_extra=None):
        env = dict(os.environ)
        # Settings of this run only (the preview's check boxes, whether it is open).
        env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
        env.update(env_extra or {})
        env.setdefault("LANG", "C.UTF-8")
        self.log = open(os.path.join(folder, "visage.log"), "w")
        self.process = subprocess.Popen(
            [program, *args], cwd=folder, env=env, stdout=self.log, stderr=subprocess.STDOUT
        )
        self.application = poll("the program on the accessibility bus", self._find_application)

    def _find_application(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended early with status {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    app.set_cache_mask(0)  # fresh states and texts on every question
                    return app
            except Exception:  # an application leaving the bus
                continue
        return None

    # Windows
    def windows(self):
        """The names of the program's top-level windows on show."""
        names = []
        for i in range(self.application.childCount):
            window = self.application.getChildAtIndex(i)
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                names.append(window.name)
        return names

    def window(self, name):
        def probe():
            for i in range(self.application.childCount):
                window = self.application.getChildAtIndex(i)
                if (
                    window is not None
                    and window.name == name
                    and window.getState().contains(pyatspi.STATE_SHOWING)
                ):
                    return window
            return None

        return poll(f'the window "{name}"', probe)

    def wait_side_by_side(self):
        """Both windows on show, placed beside each other, neither covering the other."""
        dialog, preview = self.window(DIALOG_TITLE), self.window(PREVIEW_TITLE)

        def apart():
            a = dialog.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            b = preview.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return a.x + a.width <= b.x or b.x + b.width <= a.x

        poll("the dialog and the preview side by side", apart)
        return dialog, preview

    def other_windows(self):
        """Windows on show beside the dialog, its preview and the review list:
        boxes and file dialogs."""
        return [n for n in self.windows() if n not in (DIALOG_TITLE, PREVIEW_TITLE, REVIEW_TITLE)]

    def assert_no_box(self):
        others = self.other_windows()
        assert not others, f"a box or dialog is open: {others}"

    def wait_for_box(self):
        return poll("a box to open", lambda: self.other_windows())[0]

    # Controls
    def find(self, name, role=None, within=None, timeout=TIMEOUT):
        return self.find_where(
            f'the control "{name}"',
            lambda acc: acc.name == name and acc.getState().contains(pyatspi.STATE_SHOWING),
            role,
            within,
            timeout,
        )

    def find_where(self, what, test, role=None, within=None, timeout=TIMEOUT):
        """The first control (breadth first) of `role` for which `test` holds."""

        def matches(acc):
            return acc is not None and (role is None or acc.getRole() == role) and test(acc)

        def probe():
            return pyatspi.findDescendant(within or self.application, matches, breadth_first=True)

        return poll(what, probe, timeout)

    def button(self, name, within=None):
        return self.find(name, pyatspi.ROLE_PUSH_BUTTON, within)

    def text(self, name, within=None):
        acc = self.find(name, pyatspi.ROLE_TEXT, within)
        return acc.queryText().getText(0, -1)

    @staticmethod
    def has_state(acc, state):
        return acc.getState().contains(state)

    def wait_enabled(self, acc, what):
        poll(f"{what} to be enabled", lambda: self.has_state(acc, pyatspi.STATE_ENABLED))

    # Input
    @staticmethod
    def centre(acc):
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def click(self, acc, button=1):
        x, y = self.centre(acc)
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", str(button))

    def click_at(self, x, y, button=1):
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", str(button))

    def drag(self, acc, dx, dy):
        """Presses the left button at the centre of `acc`, moves by dx, dy in
        steps and lets go; returns the press's point."""
        x, y = self.centre(acc)
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("mousedown", "1")
        for step in range(1, 5):
            xdotool("mousemove", "--sync", str(x + dx * step // 4), str(y + dy * step // 4))
        xdotool("mouseup", "1")
        return x, y

    @staticmethod
    def key(*keys):
        xdotool("key", "--delay", "30", *keys)

    @staticmethod
    def type(text):
        xdotool("type", "--delay", "10", text)

    def choose_file(self, path):
        """Types `path` into the file dialog on show and takes it with Enter,
        whose time (time.monotonic()) it returns."""
        name = self.wait_for_box()
        box = self.window(name)
        edit = self.find_where(
            "the file name field",
            lambda a: a.getState().contains(pyatspi.STATE_FOCUSED),
            pyatspi.ROLE_TEXT,
            box,
        )
        self.key("ctrl+a")
        self.type(path)
        poll("the typed path", lambda: edit.queryText().getText(0, -1) == path)
        pressed = time.monotonic()
        self.key("Return")
        poll("the file dialog to close", lambda: name not in self.windows())
        return pressed

    # End
    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()
