"""File > Exit with edited documents: the question, and what each answer does
to the windows, the files and the program."""

import unittest

from editortest import EditorTestCase, holds_for, wait_until

# The question's buttons, from the left.
SAVE, DISCARD, CANCEL = range(3)


class Exit(EditorTestCase):

    def ask_to_exit(self):
        self.editor.menu("f", "x")
        return self.editor.dialog("Vellumark")

    def test_cancel_keeps_every_window_open(self):
        # An unchanged document first, then an edited one.
        self.editor.maximize_active_child()
        self.desktop.key("ctrl+n")
        self.editor.wait_caption("Document 2")
        self.desktop.type("<p>unsaved</p>")

        question = self.ask_to_exit()
        self.editor.click_button(question, CANCEL)
        self.editor.no_dialog()
        self.assertTrue(holds_for(self.editor.running, 0.5), "the program ended although the exit was cancelled")
        self.editor.wait_caption("Document 2")

        # Both windows are still there: the window list goes round them.
        self.desktop.key("ctrl+Tab")
        self.editor.wait_caption("Document 1")
        self.desktop.key("ctrl+Tab")
        self.editor.wait_caption("Document 2")

        # The edited text is still there too, and no file was written.
        path = self.work / "kept.html"
        self.editor.menu("f", "a")
        self.editor.answer_file_dialog("Save As", path)
        wait_until("the file", path.exists)
        self.assertEqual(path.read_bytes(), b"<p>unsaved</p>")
        self.assertEqual(sorted(p.name for p in self.work.iterdir()), ["kept.html"])

    def test_discard_ends_the_program_without_writing(self):
        self.desktop.type("<p>thrown away</p>")
        question = self.ask_to_exit()
        self.editor.click_button(question, DISCARD)
        wait_until("the program to end", lambda: not self.editor.running())
        self.assertEqual(self.editor.process.returncode, 0)
        self.assertEqual(list(self.work.iterdir()), [])
        # The exit went ahead, so the placement was stored.
        store = self.desktop.home / "config" / "Vellumark" / "Vellumark.conf"
        self.assertTrue(store.exists(), "no settings were stored")
        for key in ("MainLeft", "MainTop", "MainWidth", "MainHeight"):
            self.assertRegex(store.read_text(), rf"(?m)^{key}=\d+")

    def test_the_answers_have_access_keys(self):
        self.desktop.type("<p>thrown away by key</p>")
        question = self.ask_to_exit()
        self.editor.focus(question)
        self.desktop.key("alt+d")
        wait_until("the program to end", lambda: not self.editor.running())
        self.assertEqual(list(self.work.iterdir()), [])

    def test_closing_the_main_window_asks_the_same_question(self):
        self.desktop.type("<p>closed by the frame</p>")
        # The window manager's own close key: the frame asks the window to close.
        self.editor.focus_main()
        self.desktop.key("alt+F4")
        question = self.editor.dialog("Vellumark")
        self.editor.click_button(question, DISCARD)
        wait_until("the program to end", lambda: not self.editor.running())
        self.assertEqual(self.editor.process.returncode, 0)
        self.assertEqual(list(self.work.iterdir()), [])

    def test_save_writes_the_document_then_ends_the_program(self):
        self.desktop.type("<p>kept on exit</p>")
        question = self.ask_to_exit()
        self.editor.click_button(question, SAVE)
        path = self.work / "on-exit.html"
        self.editor.answer_file_dialog("Save", path)
        wait_until("the program to end", lambda: not self.editor.running())
        self.assertEqual(self.editor.process.returncode, 0)
        self.assertEqual(path.read_bytes(), b"<p>kept on exit</p>")

    def test_unchanged_documents_exit_without_a_question(self):
        self.desktop.key("ctrl+n")
        self.editor.menu("f", "x")
        wait_until("the program to end", lambda: not self.editor.running())
        self.assertEqual(self.editor.process.returncode, 0)


if __name__ == "__main__":
    unittest.main()
