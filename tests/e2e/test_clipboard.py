"""Cut, Copy and Paste through the system clipboard, between two documents
and with another program."""

import unittest

from editortest import EditorTestCase, wait_until, without_colours


class Clipboard(EditorTestCase):

    def save_as(self, name):
        path = self.work / name
        self.editor.menu("f", "a")
        self.editor.answer_file_dialog("Save As", path)
        wait_until(f"{name} to be written", path.exists)
        return path.read_bytes()

    def test_cut_in_one_document_and_paste_in_another(self):
        self.editor.maximize_active_child()
        self.desktop.type("<p>keep this</p>")
        self.desktop.key("Return")
        self.desktop.type("<p>move this</p>")
        self.desktop.key("shift+Home", "ctrl+x")

        # Another program pasting now gets the selection as markup.
        markup = wait_until("the cut text on the clipboard",
                            lambda: "move this" in without_colours(self.desktop.clipboard()) and self.desktop.clipboard())
        self.assertTrue(markup.startswith("{\\rtf"), markup)
        self.assertNotIn("keep this", markup)

        self.desktop.key("ctrl+n")
        self.editor.wait_caption("Document 2")
        self.desktop.key("ctrl+v")
        self.assertEqual(self.save_as("second.html"), b"<p>move this</p>")

        self.desktop.key("ctrl+Tab")
        self.editor.wait_caption("Document 1")
        self.assertEqual(self.save_as("first.html"), b"<p>keep this</p>\n")

    def test_copy_leaves_the_document_as_it_was(self):
        self.editor.maximize_active_child()
        self.desktop.type("<i>copied</i>")
        self.desktop.key("ctrl+a", "ctrl+c")
        wait_until("the copy on the clipboard", lambda: "<i>copied</i>" in without_colours(self.desktop.clipboard()))
        # The selection is still there: typing replaces it.
        self.desktop.type("<u>typed over</u>")
        self.assertEqual(self.save_as("copy.html"), b"<u>typed over</u>")

    def test_paste_of_text_from_another_program(self):
        self.desktop.offer_clipboard("<em>from another program</em>")
        self.editor.focus_main()
        self.editor.maximize_active_child()
        self.desktop.type("<p>")
        self.desktop.key("ctrl+v")
        self.desktop.type("</p>")
        self.assertEqual(self.save_as("pasted.html"), b"<p><em>from another program</em></p>")


if __name__ == "__main__":
    unittest.main()
