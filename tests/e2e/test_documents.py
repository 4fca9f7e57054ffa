"""Start-up, typing, saving and opening files, and a document window that is
maximized and restored: the real program under a window manager."""

import unittest

from editortest import EditorTestCase, holds_for, wait_until, without_colours


class Documents(EditorTestCase):

    def test_starts_maximized_with_the_first_document(self):
        main = self.editor.main_window()
        self.assertEqual(self.editor.title(), "Vellumark")
        state = self.desktop.run(["xprop", "-id", main, "_NET_WM_STATE"])
        self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", state)
        self.assertIn("_NET_WM_STATE_MAXIMIZED_HORZ", state)
        # The splash screen is gone: the main window is the program's only one.
        self.assertEqual(self.desktop.program_windows(), [main])
        self.assertEqual(self.desktop.active_window(), main)

        # Keys reach the first document at once, without a click.
        self.desktop.type("typed at start")
        self.editor.maximize_active_child()
        # The maximized document's caption joins the program's name once.
        self.assertEqual(self.editor.title(), "Vellumark - [Document 1]")

        # A new document takes the next number, maximized like the one before.
        self.desktop.key("ctrl+n")
        self.editor.wait_caption("Document 2")

    def test_save_as_writes_what_was_typed_and_renames_the_window(self):
        self.editor.maximize_active_child()
        self.desktop.type('<h1 class="top">Title</h1>')
        self.desktop.key("Return")
        self.desktop.type("<p>Fish & chips</p>")

        path = self.work / "page.html"
        self.editor.menu("f", "a")
        self.editor.answer_file_dialog("Save As", path)
        wait_until("the file", path.exists)
        self.assertEqual(path.read_bytes(), b'<h1 class="top">Title</h1>\n<p>Fish & chips</p>')
        self.editor.wait_caption(str(path))

        # The window is bound to the file now: Save writes there without asking.
        self.desktop.key("ctrl+End", "Return")
        self.desktop.type("<hr>")
        self.editor.menu("f", "s")
        wait_until("the file to be written again", lambda: path.read_bytes().endswith(b"\n<hr>"))
        self.assertTrue(holds_for(lambda: not any("DIALOG" in kinds for _, _, kinds in self.desktop.windows()), 0.5))
        self.assertEqual(path.read_bytes(), b'<h1 class="top">Title</h1>\n<p>Fish & chips</p>\n<hr>')

    def test_save_of_an_untitled_document_asks_for_a_name_and_keeps_the_caption(self):
        self.editor.maximize_active_child()
        self.desktop.type("<b>bold</b>")
        path = self.work / "untitled.html"
        self.editor.menu("f", "s")
        self.editor.answer_file_dialog("Save", path)
        wait_until("the file", path.exists)
        self.assertEqual(path.read_bytes(), b"<b>bold</b>")
        self.assertEqual(self.editor.caption(), "Document 1")

    def test_open_loads_the_file_into_the_active_document(self):
        path = self.work / "existing.html"
        path.write_bytes(b"<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n")
        self.editor.maximize_active_child()
        self.desktop.key("ctrl+o")
        self.editor.answer_file_dialog("Open", path)
        self.editor.wait_caption(str(path))

        # What a person sees is what another program gets through the clipboard.
        self.desktop.key("ctrl+a", "ctrl+c")
        copied = wait_until("the copy", lambda: "two" in self.desktop.clipboard() and self.desktop.clipboard())
        self.assertRegex(without_colours(copied), r"(?s)<ul>.*<li>one</li>.*<li>two</li>.*</ul>")

        # Typing goes into the loaded text, and Save writes it back to the same file.
        self.desktop.key("ctrl+Home")
        self.desktop.type("<!-- edited -->")
        self.editor.menu("f", "s")
        wait_until("the file to be written",
                   lambda: path.read_bytes() == b"<!-- edited --><ul>\n<li>one</li>\n<li>two</li>\n</ul>\n")

    def test_maximize_then_restore_keeps_the_text_drawn(self):
        for line in ("<html>", "<body>", "<p>Lines that stay in view</p>", "</body>", "</html>"):
            self.desktop.type(line)
            self.desktop.key("Return")

        def text_area():
            x0, y0, x1, y1 = self.editor.active_title_bar()
            # Below the title bar, clear of the frame and the scroll bar.
            return (x0 + 10, y1 + 10, x1 - 40, y1 + 110)

        before_area = text_area()
        shot = self.desktop.screenshot()
        before = shot.ink(before_area)
        self.assertGreater(before, 200, "the typed text is not on the screen")
        self.assertGreater(shot.paper(before_area), 0.7)

        self.editor.maximize_active_child()
        self.editor.restore_active_child()

        def drawn():
            area = text_area()
            shot = self.desktop.screenshot()
            return area == before_area and shot.ink(area) > before * 0.8 and shot.paper(area) > 0.7

        wait_until("the text to be drawn again after the restore", drawn, timeout=5)


if __name__ == "__main__":
    unittest.main()
