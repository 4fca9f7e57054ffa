"""Start-up as a person sees it: the splash screen, then the main window, each
put on the screen once and the main window only after the splash has gone."""

import time
import unittest

from editortest import EditorTestCase, MapWatch


class StartUp(EditorTestCase):

    def beforeEditor(self):
        self.since = time.monotonic()
        self.maps = MapWatch(self.desktop)

    def test_the_main_window_is_shown_once_after_the_splash(self):
        main = self.editor.main_window()
        # What the start-up still does once the window is up gets its moment.
        time.sleep(1.0)
        events = [(kind, int(window, 16), name, title)
                  for _, kind, window, name, title in self.maps.events(self.since)]
        shown = [(window, title) for kind, window, name, title in events if kind == "map" and name == "vellumark"]
        self.assertEqual(len(shown), 2, f"the program's windows were mapped thus: {shown}")
        (splash, splash_title), (window, title) = shown
        self.assertEqual(splash_title, "")
        self.assertEqual(title, "Vellumark")
        self.assertEqual(window, int(main))

        # The main window was made once, and stays.
        own = [(kind, w) for kind, w, _, _ in events if w == window]
        self.assertEqual(own, [("create", window), ("map", window)])
        # The splash left the screen before the main window came, and the
        # main window was made while the splash was still up, so that only
        # putting it on the screen was left once the splash had gone.
        order = [(kind, w) for kind, w, _, _ in events]
        self.assertLess(order.index(("unmap", splash)), order.index(("map", window)))
        self.assertIn(("destroy", splash), order)
        self.assertLess(order.index(("create", window)), order.index(("unmap", splash)))


if __name__ == "__main__":
    unittest.main()
