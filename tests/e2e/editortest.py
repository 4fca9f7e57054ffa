"""The end-to-end tests' own frame around the desktop of harness/desktop.py:
each test a fresh desktop, home and folder with the editor started in it, a
web server of the test's own, and a time limit for a whole file of tests.
Each test file imports what it needs from here alone.
"""

import os
import re
import shutil
import signal
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_DIR / "harness"))

# What the tests use of the desktop comes from here too.
from desktop import BINARY, SLOW, SOON, Desktop, Editor, MapWatch, holds_for, stop, wait_until  # noqa: E402,F401

# Where a failed test leaves its screenshot and the program's output.
ARTIFACTS = Path(os.environ.get("E2E_ARTIFACTS", SOURCE_DIR / "build" / "tests" / "e2e-failures"))


class OutOfTime(AssertionError):
    pass


# A whole file of tests ends in bounded time, well before CTest would stop it.
BUDGET = int(os.environ.get("E2E_BUDGET", "240"))
_out_of_time = False


def _on_alarm(_signum, _frame):
    global _out_of_time
    _out_of_time = True
    raise OutOfTime(f"the tests of this file took more than {BUDGET} s")


signal.signal(signal.SIGALRM, _on_alarm)
signal.alarm(BUDGET)


def without_colours(markup):
    """The markup with its colour words taken out: the source's colours
    part its text wherever the colour changes."""
    return re.sub(r"\\cf\d+ ?", "", markup)


class WebServer:
    """The test's own pages on 127.0.0.1 (pages.py), and what was asked of it."""

    def __init__(self, desktop):
        self.log_path = desktop.root / "http.log"
        self.process = desktop.spawn([sys.executable, "-u", str(Path(__file__).with_name("pages.py"))], "http",
                                     env=os.environ.copy())
        found = wait_until("the web server", lambda: re.search(r"^port (\d+)$", self.read(), re.M))
        self.port = int(found.group(1))

    def read(self):
        return self.log_path.read_text(errors="replace")

    def url(self, name):
        return f"http://127.0.0.1:{self.port}/{name}"

    def requests(self, name):
        return len(re.findall(rf"^GET /{re.escape(name)}$", self.read(), re.M))


class EditorTestCase(unittest.TestCase):
    """Each test: a fresh desktop, home and folder, the editor started in it."""

    maxDiff = None

    def setUp(self):
        shutil.rmtree(self.evidence(), ignore_errors=True)
        if _out_of_time:
            self.fail("not run: the time for this file ran out")
        if not BINARY.exists():
            self.fail(f"{BINARY} is missing: build the program first")
        self.root = Path(tempfile.mkdtemp(prefix="vellumark-e2e-"))
        self.addCleanup(self.cleanUpRoot)
        self.desktop = Desktop(self.root)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()
        self.work = self.root / "files"
        self.work.mkdir()
        self.beforeEditor()
        self.editor = Editor(self.desktop, self.work)
        self.addCleanup(self.stopEditor)
        self.editor.main_window()

    def beforeEditor(self):
        """What a test sets up on the desktop before the program starts."""

    def stopEditor(self):
        result = self._outcome.result
        if any(test is self for test, _ in result.failures + result.errors):
            self.keepEvidence()
        stop(self.editor.process)

    def evidence(self):
        return ARTIFACTS / self.id().split(".", 1)[-1]

    def keepEvidence(self):
        folder = self.evidence()
        folder.mkdir(parents=True, exist_ok=True)
        try:
            self.desktop.save_screenshot(folder / "screen.png")
        except Exception:  # the display may be what failed
            pass
        for log in self.root.glob("*.log"):
            shutil.copy(log, folder / log.name)
        print(f"\n{self.id()}: screenshot and logs in {folder}")
        print((self.root / "vellumark.log").read_text(errors="replace")[-3000:])

    def cleanUpRoot(self):
        shutil.rmtree(self.root, ignore_errors=True)
