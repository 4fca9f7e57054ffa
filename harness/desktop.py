"""A desktop of its own: an X server, a window manager and the editor,
driven with real input and watched the way a person sees them. The
end-to-end tests (tests/e2e/) and the benchmark's end-to-end part
(bench/e2e.py) both run the program on it.

Each desktop is a fresh display (Xvfb picks a free number) with a fresh home,
its own settings store and XDG folders, and every process started here is
ended when its caller is done, whatever happened meanwhile.
"""

import atexit
import ctypes
import os
import re
import signal
import subprocess
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
BINARY = Path(os.environ.get("VELLUMARK_BINARY", SOURCE_DIR / "build" / "bin" / "vellumark"))
XWATCH = Path(os.environ.get("VELLUMARK_XWATCH", SOURCE_DIR / "build" / "harness" / "xwatch"))

SCREEN = (1280, 1024)
POLL = 0.05
# A step that a person would see at once; generous, since the machine may be
# busy with other work.
SOON = 10.0
# The first browser window loads the web engine.
SLOW = 30.0

_running = []


def _die_with_parent():
    # Should this process be killed outright, what it started goes with it.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def spawn(args, env, log, cwd=None, stdin=subprocess.DEVNULL, **kwargs):
    process = subprocess.Popen(args, env=env, cwd=cwd, stdin=stdin, stdout=log,
                               stderr=subprocess.STDOUT, start_new_session=True,
                               preexec_fn=_die_with_parent, **kwargs)
    _running.append(process)
    return process


def stop(process, grace=3.0):
    """Ends a process started by spawn, with everything in its process group."""
    if process in _running:
        _running.remove(process)
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=wait)
            break
        except subprocess.TimeoutExpired:
            continue
    # Helpers of the program (the web engine's) may outlive it for a moment.
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            break
        time.sleep(POLL)


def _stop_all(*_):
    for process in reversed(list(_running)):
        stop(process, grace=1.0)


atexit.register(_stop_all)


def _end_on_signal(signum, _frame):
    _stop_all()
    raise SystemExit(128 + signum)


for _signal in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    signal.signal(_signal, _end_on_signal)


def wait_until(what, probe, timeout=SOON):
    """Polls probe until it returns something true, and returns that. what
    names the awaited thing; a function gives the name when the wait fails,
    so that it can tell how things stand then."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up after {timeout:g} s waiting for {what() if callable(what) else what}")
        time.sleep(POLL)


def holds_for(probe, seconds):
    """True when probe stays true for the whole time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            return False
        time.sleep(POLL)
    return True


class Shot:
    """A screenshot, read pixel by pixel."""

    def __init__(self, ppm):
        # P6 header: magic, width, height, maxval, then one whitespace byte.
        fields = []
        pos = 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit PPM picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def pixels(self, left, top, right, bottom):
        for y in range(max(top, 0), min(bottom, self.height)):
            for x in range(max(left, 0), min(right, self.width)):
                yield self.pixel(x, y)

    def ink(self, rect):
        """How many pixels of rect are dark, as the strokes of text are."""
        return sum(1 for r, g, b in self.pixels(*rect) if r + g + b < 3 * 110)

    def paper(self, rect):
        """The share of rect that is white, as an edit control's background."""
        pixels = list(self.pixels(*rect))
        return sum(1 for p in pixels if min(p) >= 245) / max(len(pixels), 1)

    def runs(self, y, left, right, belongs, shortest):
        """Stretches of row y where belongs(pixel) holds, as (start, end)."""
        found, start = [], None
        for x in range(left, right + 1):
            inside = x < right and belongs(self.pixel(x, y))
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                if x - start >= shortest:
                    found.append((start, x))
                start = None
        return found


def is_title_blue(pixel):
    r, g, b = pixel
    return b > 150 and b - r > 60


class Desktop:
    """Xvfb with openbox on a display of its own, and a home folder for it."""

    def __init__(self, root):
        self.root = Path(root)
        self.home = self.root / "home"
        for sub in ("config", "data", "cache", "runtime"):
            (self.home / sub).mkdir(parents=True)
        (self.home / "runtime").chmod(0o700)
        self.logs = []
        self.processes = []
        self.display = None

    def log(self, name):
        handle = open(self.root / f"{name}.log", "wb")
        self.logs.append(handle)
        return handle

    def spawn(self, args, log, env=None, **kwargs):
        process = spawn(args, env=env or self.environment(), log=self.log(log), **kwargs)
        self.processes.append(process)
        return process

    def environment(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "DBUS_", "XDG_", "WAYLAND", "QTWEBENGINE"))}
        env.update(
            DISPLAY=self.display,
            HOME=str(self.home),
            XDG_CONFIG_HOME=str(self.home / "config"),
            XDG_DATA_HOME=str(self.home / "data"),
            XDG_CACHE_HOME=str(self.home / "cache"),
            XDG_RUNTIME_DIR=str(self.home / "runtime"),
            LC_ALL="C.UTF-8",
            QT_QPA_PLATFORM="xcb",
        )
        env.pop("XAUTHORITY", None)
        return env

    def start(self):
        read_end, write_end = os.pipe()
        try:
            # The server names the free display it took on the pipe.
            xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               f"{SCREEN[0]}x{SCREEN[1]}x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                              "xvfb", env=os.environ.copy(), pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + SOON
            os.set_blocking(read_end, False)
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or xvfb.poll() is not None:
                    raise RuntimeError("Xvfb did not start; see xvfb.log in " + str(self.root))
                try:
                    chunk = os.read(read_end, 16)
                except BlockingIOError:
                    time.sleep(POLL)
                    continue
                if not chunk:
                    time.sleep(POLL)
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
        self.spawn(["openbox", "--sm-disable"], "openbox")
        wait_until("the window manager",
                   lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))

    def stop(self):
        """Ends everything started on this desktop, the server last."""
        for process in reversed(self.processes):
            stop(process)
        for handle in self.logs:
            handle.close()

    def run(self, args, timeout=SOON, check=False):
        done = subprocess.run(args, env=self.environment(), capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise AssertionError(f"{args[0]} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode(errors="replace")

    # -- what a person sees -------------------------------------------------

    def windows(self):
        """The visible top-level windows as (id, title, types)."""
        found = []
        ids = self.run(["xdotool", "search", "--onlyvisible", "--name", "."]).split()
        for window in ids:
            done = subprocess.run(["xdotool", "getwindowname", window], env=self.environment(),
                                  capture_output=True, timeout=SOON)
            if done.returncode != 0:  # gone meanwhile
                continue
            title = done.stdout.decode(errors="replace").rstrip("\n")
            kinds = self.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"])
            found.append((window, title, kinds))
        return found

    def program_windows(self):
        """Every visible window of the editor that the window manager frames,
        titled or not."""
        return [window
                for window in self.run(["xdotool", "search", "--onlyvisible", "--classname", "^vellumark$"]).split()
                if "Override Redirect State: yes" not in self.run(["xwininfo", "-id", window])]

    def geometry(self, window):
        """(left, top, width, height) on the screen, or None once the window is gone."""
        info = self.run(["xwininfo", "-id", window])
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", info, re.M))
        if len(values) < 4:  # gone meanwhile
            return None
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def active_window(self):
        return self.run(["xdotool", "getactivewindow"]).strip()

    def popups(self):
        """Open menus and drop-down lists: windows that the window manager
        does not frame."""
        found = []
        for window in self.run(["xdotool", "search", "--onlyvisible", "--class", "."]).split():
            if "Override Redirect State: yes" in self.run(["xwininfo", "-id", window]):
                found.append(window)
        return found

    def screenshot(self):
        return Shot(subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                                   env=self.environment(), capture_output=True, timeout=SOON,
                                   check=True).stdout)

    def save_screenshot(self, path):
        self.run(["import", "-silent", "-window", "root", str(path)])

    def clipboard(self):
        return self.run(["xclip", "-o", "-selection", "clipboard"], timeout=5)

    # -- what a person does -------------------------------------------------

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "40", *keys], check=True)

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "15", text], check=True, timeout=SOON + len(text) / 10)

    def click(self, x, y, repeat=1):
        # mousemove --sync waits for a motion, which never comes when the
        # pointer is there already.
        self.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        wait_until("the pointer to get there",
                   lambda: self.run(["xdotool", "getmouselocation"]).startswith(f"x:{x} y:{y} "))
        self.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1"], check=True)

    def offer_clipboard(self, text):
        """Another program puts text on the clipboard and keeps offering it."""
        process = self.spawn(["xclip", "-quiet", "-i", "-selection", "clipboard"], "xclip", stdin=subprocess.PIPE)
        process.stdin.write(text.encode())
        process.stdin.close()
        wait_until("the clipboard to hold the text", lambda: self.clipboard() == text)
        return process


class MapWatch:
    """Every top-level window that is made, mapped, unmapped or destroyed on
    the desktop from now on, as xwatch reports it (the small X client beside
    this file)."""

    def __init__(self, desktop):
        self.path = desktop.root / "maps.log"
        self.process = desktop.spawn([str(XWATCH), "maps"], "maps")
        wait_until("the window watcher", lambda: "watching" in self.path.read_text())

    def events(self, since):
        found = []
        for line in self.path.read_text(errors="replace").splitlines():
            fields = line.split(" ", 4)
            if len(fields) >= 3 and float(fields[0]) >= since:
                found.append((float(fields[0]), fields[1], fields[2], fields[3] if len(fields) > 3 else "",
                              fields[4] if len(fields) > 4 else ""))
        return found

    def blank_gap(self, since, instance):
        """From the splash screen (the program's untitled window) leaving the
        screen until the main window is on it: what a person sees as a
        flicker. None for a program without a splash."""
        events = self.events(since)
        splash = [window for _, kind, window, name, title in events
                  if kind == "map" and name == instance and not title]
        shown = self.main_window_maps(since, instance)
        gone = [t for t, kind, window, _, _ in events if kind == "unmap" and window in splash]
        return (shown[0] - gone[0]) * 1000 if splash and shown and gone else None

    def main_window_maps(self, since, instance):
        """When a window of the program titled as its main window was mapped."""
        return [t for t, kind, _, name, title in self.events(since)
                if kind == "map" and name == instance and title.startswith("Vellumark")]


class Editor:
    """The real program on a desktop, and what can be asked of it from outside."""

    def __init__(self, desktop, cwd):
        self.desktop = desktop
        env = desktop.environment()
        # The web engine's sandbox cannot start as root; the flags keep it
        # from reaching out on its own: the tests talk to 127.0.0.1 only.
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env["QTWEBENGINE_CHROMIUM_FLAGS"] = ("--disable-background-networking --disable-component-update "
                                             "--disable-domain-reliability --no-proxy-server")
        self.process = desktop.spawn([str(BINARY)], "vellumark", env=env, cwd=str(cwd))

    def running(self):
        return self.process.poll() is None

    def main_window(self, timeout=SOON):
        """The main window's id. The window may be made anew while the program
        runs (the web engine's first window does that), so it is looked up each
        time."""
        def find():
            if not self.running():
                raise AssertionError(f"the program ended with status {self.process.returncode}")
            for window, title, kinds in self.desktop.windows():
                if title.startswith("Vellumark") and "DIALOG" not in kinds:
                    return window
            return None
        return wait_until("the main window", find, timeout)

    def title(self):
        return self.desktop.run(["xdotool", "getwindowname", self.main_window()]).strip()

    def caption(self):
        """The active child window's caption, as the main window's title shows
        it while that child is maximized; None while nothing is maximized."""
        found = re.match(r"Vellumark - \[(.*)\]", self.title())
        return found.group(1) if found else None

    def wait_caption(self, caption, timeout=SOON):
        wait_until(lambda: f"the caption {caption!r} (the title is {self.title()!r})",
                   lambda: self.caption() == caption, timeout)

    def dialog(self, title_start, timeout=SOON):
        """A dialog of the program whose title begins with title_start."""
        def find():
            for window, title, kinds in self.desktop.windows():
                if title.startswith(title_start) and "DIALOG" in kinds:
                    return window
            return None
        return wait_until(f"a dialog titled {title_start!r}", find, timeout)

    def no_dialog(self, timeout=SOON):
        wait_until("every dialog to close",
                   lambda: not any("DIALOG" in kinds for _, _, kinds in self.desktop.windows()), timeout)

    def focus(self, window):
        self.desktop.run(["xdotool", "windowactivate", window])
        wait_until("the window to take the focus", lambda: self.desktop.active_window() == window)

    def focus_main(self):
        # The main window may be made anew meanwhile: each try looks it up.
        def focused():
            window = self.main_window()
            if self.desktop.active_window() == window:
                return True
            self.desktop.run(["xdotool", "windowactivate", window])
            return False
        wait_until("the main window to take the focus", focused)

    def main_geometry(self):
        return wait_until("the main window's place", lambda: self.desktop.geometry(self.main_window()))

    def menu(self, menu_key, item_key):
        """Opens a menu with its access key and picks an item with its own."""
        self.focus_main()
        self.desktop.key(f"alt+{menu_key}")
        wait_until("the menu to open", self.desktop.popups)
        self.desktop.key(item_key)
        wait_until("the menu to close", lambda: not self.desktop.popups())

    def answer_file_dialog(self, title, path):
        """Types a full path into the file dialog titled title and accepts it."""
        dialog = self.dialog(title)
        self.focus(dialog)
        self.desktop.type(str(path))
        self.desktop.key("Return")
        self.no_dialog()

    def click_button(self, dialog, index):
        """Clicks the index-th button, from the left, of a message box."""
        left, top, width, height = wait_until("the box's place", lambda: self.desktop.geometry(dialog))
        shot = self.desktop.screenshot()
        background = shot.pixel(left + 3, top + height - 3)
        best = []
        for y in range(top + height // 2, top + height):
            found = shot.runs(y, left, left + width, lambda p: p != background, 40)
            if len(found) > len(best):
                best, row = found, y
        if index >= len(best):
            raise AssertionError(f"the box shows {len(best)} buttons, not {index + 1}")
        start, end = best[index]
        self.desktop.click((start + end) // 2, row)

    def active_title_bar(self, shortest=150):
        """The active child window's title bar, as (left, top, right, bottom),
        found by its colour below the main window's menu and tool bars: the
        first rows with a stretch of that colour at least shortest wide. A
        window that has just been mapped may not be drawn yet, so the screen
        is looked at again until the bar shows."""
        left, top, width, height = self.main_geometry()

        def bar():
            shot = self.desktop.screenshot()
            rows = []
            for y in range(top + 40, top + height):
                found = shot.runs(y, left, left + width, is_title_blue, shortest)
                if found:
                    rows.append((y, found[0]))
                elif rows:
                    break
            if not rows:
                return None
            (first, (x0, x1)), last = rows[0], rows[-1][0]
            return x0, first, x1, last + 1

        return wait_until("an active child window with a title bar on the screen", bar)

    def maximize_active_child(self):
        """Double-clicks the active child window's title bar."""
        bar = self.active_title_bar()
        x0, y0, x1, y1 = bar
        self.desktop.click(x0 + 60, (y0 + y1) // 2, repeat=2)
        wait_until("the child window to be maximized", lambda: self.caption() is not None)
        return bar

    def restore_active_child(self):
        """Restores the maximized child from its window menu, which sits at
        the left end of the menu bar."""
        left, top, _, _ = self.main_geometry()
        self.desktop.click(left + 8, top + 10)
        wait_until("the child window's menu", self.desktop.popups)
        self.desktop.key("r")
        wait_until("the child window to be restored", lambda: self.caption() is None)
