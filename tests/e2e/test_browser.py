"""A browser window opened from the View menu: the address box with Enter,
the busy caption, the page's name as the caption and the history list. The
pages come from the test's own server on 127.0.0.1."""

import unittest

from editortest import SLOW, EditorTestCase, WebServer, holds_for, wait_until


class Browser(EditorTestCase):

    def setUp(self):
        super().setUp()
        self.server = WebServer(self.desktop)

    def open_browser(self):
        """View > Web Browser with the document maximized, so that the new
        window opens maximized too and its caption shows in the title."""
        # The document sits at the top left of the multiple-document area,
        # where the maximized browser window will start.
        left, top, _, _ = self.editor.maximize_active_child()
        self.area = (left, top)
        self.editor.menu("v", "w")
        # The new window has no caption yet; the first one loads the web engine.
        wait_until(lambda: f"the browser window (the title is {self.editor.title()!r})",
                   lambda: self.editor.title() == "Vellumark", SLOW)

    def click_address_box(self):
        # The first browser window makes the main window anew, and keys sent
        # before the window manager has given the new one the focus are lost.
        self.editor.focus_main()
        # Below the window's toolbar (540 twips) and the label: the box's top
        # is 330 twips into the strip, and it is 315 twips high.
        left, top = self.area
        self.desktop.click(left + 100, top + 36 + 22 + 10)

    def go(self, name, enter="Return"):
        """Into the address box, the address typed over what it holds, Enter."""
        self.click_address_box()
        self.desktop.key("ctrl+a")
        self.desktop.type(self.server.url(name))
        self.desktop.key(enter)

    def address(self):
        """The address box's text, as another program gets it by copy."""
        self.click_address_box()
        self.desktop.key("ctrl+a", "ctrl+c")
        return wait_until("the address on the clipboard",
                          lambda: self.desktop.clipboard().startswith("http") and self.desktop.clipboard())

    def test_enter_in_the_address_box_opens_the_page(self):
        self.open_browser()
        self.go("a.html")
        wait_until("the request for a.html", lambda: self.server.requests("a.html"), SLOW)
        self.editor.wait_caption("Page a", SLOW)
        # The box shows the location reached, at the head of the history.
        self.assertEqual(self.address(), self.server.url("a.html"))

        self.go("b.html", enter="KP_Enter")
        self.editor.wait_caption("Page b", SLOW)
        self.assertEqual(self.address(), self.server.url("b.html"))
        self.assertEqual(self.server.requests("a.html"), 1)

    def test_caption_says_working_while_the_page_loads(self):
        self.open_browser()
        self.go("slow.html")
        self.editor.wait_caption("Working...", SLOW)
        self.editor.wait_caption("Page slow", SLOW)

    def test_history_list_goes_back_most_recent_first(self):
        self.open_browser()
        for name, caption in (("a.html", "Page a"), ("b.html", "Page b")):
            self.go(name)
            self.editor.wait_caption(caption, SLOW)

        # The list holds B, then A: the second entry is the older page.
        for caption, visits in (("Page a", 2), ("Page b", 2)):
            self.click_address_box()
            self.desktop.key("alt+Down")
            wait_until("the history list to drop down", self.desktop.popups)
            self.desktop.key("Down", "Return")
            self.editor.wait_caption(caption, SLOW)
        self.assertEqual((self.server.requests("a.html"), self.server.requests("b.html")), (2, 2))

    # Alt+A is also the access key of About... on the menu bar; in a browser
    # window the address label's key is the one meant, every time.
    def test_alt_a_moves_to_the_address_box_every_time(self):
        self.open_browser()
        for name in ("a.html", "b.html", "c.html"):
            self.desktop.key("alt+a")
            self.assertTrue(holds_for(lambda: not any(title.startswith("About")
                                                      for _, title, _ in self.desktop.windows()), 1.0),
                            "Alt+A opened the About box")
            self.desktop.key("ctrl+a")
            self.desktop.type(self.server.url(name))
            self.assertEqual(self.address(), self.server.url(name))

    def test_opens_at_its_designed_size(self):
        document = self.editor.active_title_bar()
        self.editor.menu("v", "w")
        # The new window is the active one: its title bar is the one drawn
        # in the active colour, and it spans the window's width.

        def browser_title_bar():
            try:
                bar = self.editor.active_title_bar(shortest=40)
            except AssertionError:
                return None
            return bar if bar != document else None

        wait_until("the browser window's title bar", browser_title_bar, SLOW)

        def width():
            x0, _, x1, _ = browser_title_bar() or (0, 0, 0, 0)
            return x1 - x0

        # The document's client area is 4680 twips wide, the browser's 1860
        # twips (124 pixels) more; their frames are alike.
        wanted = document[2] - document[0] + 124
        wait_until(lambda: f"the browser window at its designed width (its title bar is {width()} "
                           f"pixels wide, not {wanted})",
                   lambda: abs(width() - wanted) <= 2, 3)


if __name__ == "__main__":
    unittest.main()
