"""Working in a document's text with the keys of its edit control: find and
replace, go to line, and the colours of the markup, in the real program at
the size a document window opens at."""

import unittest

from editortest import EditorTestCase, wait_until

PAGE = b"<p>cat</p>\n<p>a cat and a cat</p>\n<p>end</p>\n"


def coloured(pixel):
    """Neither black, grey nor white: a colour of the markup."""
    return max(pixel) - min(pixel) > 60


class Editing(EditorTestCase):

    def open_page(self, content):
        path = self.work / "page.html"
        path.write_bytes(content)
        # Maximized, the window's caption shows in the title; then back to
        # the size it opened at.
        self.editor.maximize_active_child()
        self.desktop.key("ctrl+o")
        self.editor.answer_file_dialog("Open", path)
        self.editor.wait_caption(str(path))
        self.editor.restore_active_child()
        return path

    def save(self, path, expected, what):
        self.editor.menu("f", "s")
        wait_until(what, lambda: path.read_bytes() == expected)

    def text_area(self):
        # The title bar's rows end where its caption's letters begin, so the
        # text is found from its top: a title bar and the frame below it.
        x0, y0, x1, _ = self.editor.active_title_bar()
        # Clear of the frame, the numbers and the scroll bar.
        return (x0 + 40, y0 + 32, x1 - 30, y0 + 110)

    def test_replace_all_is_undone_in_one_step_and_go_to_line_moves_the_caret(self):
        path = self.open_page(PAGE)

        # Ctrl+H asks what to find; asked again, what to put in its place.
        self.desktop.key("ctrl+h")
        self.desktop.type("cat")
        self.desktop.key("ctrl+h")
        self.desktop.type("dog")
        # Replace, then Replace All, follow the field.
        self.desktop.key("Tab", "Tab", "space")
        self.save(path, PAGE.replace(b"cat", b"dog"), "every match replaced")

        # Esc gives the text the keys again, and one undo takes back every replacement.
        self.desktop.key("Escape", "ctrl+z")
        self.save(path, PAGE, "the replacements undone")

        self.desktop.key("ctrl+g")
        self.desktop.type("3")
        self.desktop.key("Return")
        self.desktop.type("X")
        self.save(path, PAGE.replace(b"<p>end", b"X<p>end"), "typing at the line gone to")

    def test_markup_is_drawn_in_colours_and_plain_text_is_not(self):
        self.open_page(b"<p class=\"note\">a</p>\n<!-- said -->\n")
        area = self.text_area()

        def colours():
            shot = self.desktop.screenshot()
            return shot.ink(area), sum(map(coloured, shot.pixels(*area)))

        wait_until("the markup drawn in colour", lambda: colours()[1] > 100)

        self.desktop.key("ctrl+a")
        self.desktop.type("plain words only")
        self.desktop.key("ctrl+Home")
        wait_until("plain text drawn without colour", lambda: colours()[0] > 100 and colours()[1] == 0)


if __name__ == "__main__":
    unittest.main()
