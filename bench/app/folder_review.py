#!/usr/bin/python3
"""A folder in the review list as a user sees it: the real program, 打开文件夹…
pressed, the folder's path typed, Enter pressed through the X server (XTest),
and the list's count ("N / M") read over the accessibility bus until the last
row is in. Run inside tests/e2e/x_session.sh:

    folder_review.py VISAGE FOLDER

Prints the seconds from Enter to the first row and to the last, and how long
the window took to answer a question (reading the count) while the folder was
worked on: the user-interface thread answers them, so a long answer is a
window that stopped answering."""

import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))

import pyatspi  # noqa: E402

from window_driver import REVIEW_TITLE, Program, poll  # noqa: E402

COUNT = re.compile(r"^(\d+) / (\d+)$")


def main():
    visage, folder = sys.argv[1:3]
    with tempfile.TemporaryDirectory(prefix="visage-folder-review-") as work:
        program = Program(visage, work)
        try:
            program.wait_side_by_side()
            program.click(program.button("打开文件夹…"))
            pressed = program.choose_file(os.path.abspath(folder))
            review = program.window(REVIEW_TITLE)
            count = program.find_where(
                "the list's count", lambda a: COUNT.match(a.name or ""), pyatspi.ROLE_LABEL, review
            )
            first = last = None
            answers = []
            while last is None:
                asked = time.monotonic()
                done, total = map(int, COUNT.match(count.name).groups())
                answered = time.monotonic()
                answers.append(answered - asked)
                if done > 0 and first is None:
                    first = answered - pressed
                if done == total:
                    last = answered - pressed
                time.sleep(0.02)
        finally:
            program.stop()
    load = open("/proc/loadavg").read().split()[:3]
    print(f"window: {total} rows; Enter to the first row {first:.2f} s, to the last {last:.2f} s")
    print(
        f"window: answers while working: {len(answers)}, median "
        f"{statistics.median(answers) * 1000:.0f} ms, longest {max(answers) * 1000:.0f} ms"
    )
    print(f"load average after: {' '.join(load)}")


if __name__ == "__main__":
    main()
