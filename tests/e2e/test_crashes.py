"""The program killed outright while the user types, again and again: each
start brings back every keystroke that had reached its recovery journal, and
the recovery folder is written only as the user's own, never through a link
that someone else planted there."""

import json
import os
import random
import re
import signal
import struct
import subprocess
import time
import unittest
import zlib

from editortest import SOON, Editor, EditorTestCase, holds_for, stop, wait_until, without_colours

ROUNDS = int(os.environ.get("E2E_CRASH_ROUNDS", "50"))


def read_entry(path):
    """An entry's description and text, read as the format says, apart from
    the program's own reader."""
    data = path.read_bytes()
    first, rest = data.split(b"\n", 1)
    assert first.startswith(b"Vellumark recovery 1 "), first
    size = int(first.split(b" ")[-1])
    description, text = rest.split(b"\n", 1)
    assert len(text) == size, (len(text), size)

    return json.loads(description), text.decode("utf-8")


def replay(entry, journal):
    """The text a crash leaves: the entry's, with every sound record of its
    journal on top."""
    header, text = read_entry(entry)
    if not journal.exists() or int(header.get("journal", "0"), 16) == 0:
        return text
    data = journal.read_bytes()
    assert data[:8] == b"VMJOURN1" and struct.unpack_from("<Q", data, 8)[0] == int(header["journal"], 16)
    units = list(struct.unpack(f"<{len(text.encode('utf-16-le')) // 2}H", text.encode("utf-16-le")))
    assert len(units) == int(header["textLength"])
    last = int(header["journalBase"])
    at = 24
    while at + 8 <= len(data):
        length, checksum = struct.unpack_from("<II", data, at)
        if at + 8 + length > len(data):
            break  # torn
        if zlib.crc32(data[at + 8:at + 8 + length], zlib.crc32(data[at:at + 4])) != checksum:
            break
        number, position, removed, after = struct.unpack_from("<QQQQ", data, at + 8)
        added = list(struct.unpack_from(f"<{(length - 32) // 2}H", data, at + 40))
        at += 8 + length
        if number <= last:
            continue
        assert number == last + 1, (number, last)
        units[position:position + removed] = added
        assert len(units) == after
        last = number
    return struct.pack(f"<{len(units)}H", *units).decode("utf-16-le")


class Crashes(EditorTestCase):

    def recovery(self):
        return self.desktop.home / ".local" / "state" / "vellumark" / "recovery"

    def copied_text(self):
        """The text of what was copied: the clipboard holds it as RTF, and the
        keys typed here are none that RTF writes otherwise, on one line."""
        markup = without_colours(self.desktop.clipboard())
        found = re.search(r"\\fs\d+ (.*)}$", markup, re.S)
        return found.group(1) if found else markup

    def kill(self):
        os.killpg(self.editor.process.pid, signal.SIGKILL)
        self.editor.process.wait()
        stop(self.editor.process)

    def restart(self):
        self.editor = Editor(self.desktop, self.work)
        self.editor.main_window()

    def test_killed_while_typing_loses_no_keystroke(self):
        rng = random.Random(37)
        typed = ""
        late = 0  # rounds killed well after the last key went out
        cut_short = 0  # rounds killed while keys were still going out
        for round in range(ROUNDS):
            if typed:
                # The question, answered with its default: every document.
                question = self.editor.dialog("Vellumark")
                self.editor.focus(question)
                self.desktop.key("alt+o")
                self.editor.no_dialog()
                self.desktop.key("ctrl+a", "ctrl+c")
                wait_until(lambda: f"the recovered text on the clipboard after round {round - 1} "
                           f"(it holds {self.copied_text()!r}, {typed!r} was typed)",
                           lambda: self.copied_text() == typed)
                self.desktop.key("ctrl+End")
            line = "".join(rng.choice("abcdefghij <>/=\"") for _ in range(rng.randint(5, 30))) + "."
            keys = subprocess.Popen(["xdotool", "type", "--delay", "20", line], env=self.desktop.environment())
            # Half the kills come while the keys still go out, the others up
            # to two and a half seconds after the last.
            wait = rng.uniform(0, 0.02 * len(line)) if round % 2 == 0 else rng.uniform(0.05, 2.5)
            if round % 2 == 0:
                time.sleep(wait)
            else:
                keys.wait()
                time.sleep(wait)
            self.kill()
            keys.wait()
            entries = [entry for folder in self.recovery().iterdir() if folder.name != "damaged"
                       for entry in folder.glob("*.entry")]
            self.assertLessEqual(len(entries), 1, f"round {round}: {entries}")
            # Killed before its first key was read, the program had nothing
            # to keep.
            on_disk = replay(entries[0], entries[0].with_suffix(".journal")) if entries else ""
            # Nothing but what was typed, in order, and nothing of it lost
            # once the last key had gone out.
            self.assertTrue((typed + line).startswith(on_disk) and on_disk.startswith(typed),
                            f"round {round}: {on_disk!r} kept, {typed + line!r} typed")
            if round % 2 == 1:
                late += 1
                self.assertEqual(on_disk, typed + line, f"round {round}: the last keys were lost")
            if on_disk != typed + line:
                cut_short += 1
            typed = on_disk
            self.restart()
        print(f"\n{ROUNDS} kills, {late} of them after the last key (0.05 to 2.5 s), every key kept; "
              f"{cut_short} while keys went out, each keeping exactly what its journal held; "
              f"{len(typed)} characters kept in all")


def write_entry(path, caption, text):
    """An entry as a crashed run leaves it."""
    description = json.dumps({"caption": caption, "path": "", "encoding": "UTF-8", "byteOrderMark": False,
                              "lineEnding": "\n", "changed": "2026-01-01T00:00:00.000Z"}).encode()
    body = text.encode()
    path.write_bytes(b"Vellumark recovery 1 " + str(len(body)).rjust(16, "0").encode() + b"\n" + description
                     + b"\n" + body)


class PlantedLinks(EditorTestCase):

    def recovery(self):
        return self.desktop.home / ".local" / "state" / "vellumark" / "recovery"

    def beforeEditor(self):
        # What looks like a crashed run's folder, but is a link to another
        # user's: nothing of it is offered, locked or moved.
        self.foreign = self.root / "foreign-run"
        self.foreign.mkdir()
        write_entry(self.foreign / "document-1.entry", "Document 9", "someone else's")
        self.recovery().mkdir(parents=True)
        (self.recovery() / "20260101T000000000-1").symlink_to(self.foreign)

    def own_folder(self):
        pid = str(self.editor.process.pid)
        return wait_until("the run's recovery folder",
                          lambda: next((p for p in self.recovery().glob(f"*-{pid}") if p.is_dir()), None))

    def test_links_in_the_folder_are_replaced_not_written_through(self):
        folder = self.own_folder()
        self.assertTrue(holds_for(lambda: not any("DIALOG" in kinds for _, _, kinds in self.desktop.windows()), 1.5),
                        "the linked run's folder was offered")
        self.assertEqual(sorted(p.name for p in self.foreign.iterdir()), ["document-1.entry"])
        lock = folder / "owner.lock"
        wait_until("the lock", lock.exists)
        self.assertEqual(lock.stat().st_mode & 0o777, 0o600)

        self.desktop.type("<p>one</p>")
        entry = folder / "document-1.entry"
        wait_until("the first entry", entry.exists)
        # Another user's files, reached through links planted at the names of
        # an entry that is there and of one to come.
        victims = []
        for name in ("document-1.entry", "document-2.entry"):
            victim = self.work / f"victim-{name}"
            victim.write_bytes(b"not yours")
            victim.chmod(0o644)
            (folder / name).unlink(missing_ok=True)
            (folder / name).symlink_to(victim)
            victims.append(victim)
        self.desktop.type(" more")
        self.desktop.key("ctrl+n")
        self.desktop.type("<p>two</p>")
        for name in ("document-1.entry", "document-2.entry"):
            wait_until(f"{name} to be a file of its own",
                       lambda: (folder / name).exists() and not (folder / name).is_symlink()
                       and b"<p>" in (folder / name).read_bytes(), timeout=SOON)
        for victim in victims:
            self.assertEqual(victim.read_bytes(), b"not yours")
            self.assertEqual(victim.stat().st_mode & 0o777, 0o644)


class LinkedFolder(EditorTestCase):
    """A folder on the way to the entries that is a link, or another
    user's, is refused: one warning, and nothing written there."""

    elsewhere = None

    def beforeEditor(self):
        state = self.desktop.home / ".local" / "state"
        self.elsewhere = self.root / "elsewhere"
        self.elsewhere.mkdir()
        kind = self._testMethodName
        if kind.endswith("recovery_folder_is_a_link"):
            (state / "vellumark").mkdir(parents=True)
            (state / "vellumark" / "recovery").symlink_to(self.elsewhere)
        elif kind.endswith("program_folder_is_a_link"):
            state.mkdir(parents=True)
            (state / "vellumark").symlink_to(self.elsewhere)
        else:
            (state / "vellumark" / "recovery").mkdir(parents=True)
            os.chown(state / "vellumark" / "recovery", 65534, 65534)

    def refused(self):
        warning = self.editor.dialog("Vellumark")
        self.editor.focus(warning)
        self.desktop.key("Return")
        self.editor.no_dialog()
        self.desktop.type("<p>typed</p>")
        time.sleep(1.0)
        self.assertEqual([p.name for p in self.elsewhere.rglob("*")], [])
        self.editor.no_dialog()

    def test_recovery_folder_is_a_link(self):
        self.refused()

    def test_program_folder_is_a_link(self):
        self.refused()

    @unittest.skipUnless(os.geteuid() == 0, "another user's folder can only be made as root")
    def test_folder_of_another_user(self):
        warning = self.editor.dialog("Vellumark")
        self.editor.focus(warning)
        self.desktop.key("Return")
        self.editor.no_dialog()
        self.desktop.type("<p>typed</p>")
        time.sleep(1.0)
        self.assertEqual(list((self.desktop.home / ".local/state/vellumark/recovery").iterdir()), [])


if __name__ == "__main__":
    # Fifty starts take longer than the usual file of tests.
    signal.alarm(int(os.environ.get("E2E_BUDGET", "560")))
    unittest.main()
