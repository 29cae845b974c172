#!/usr/bin/python3
"""End-to-end test of the folder review as shipped: the real program under a
window manager, driven only by real input events. Run inside x_session.sh:

    review_test.py VISAGE VISAGE_CLI WRITE_PHOTO_FIXTURES WRITE_REVIEW_FIXTURES FACE.bmp

A folder of four small photos (a BMP, a PNG, a picture without a face, a
JPEG) is opened with "打开文件夹…"; the second row is opened with Enter, kind
34 nudged one pixel right in the preview and saved with the dialog's 保存,
which checks its row; "全部保存" writes the rest. The files equal those the
command line makes for the same placements, the photo without a face is
listed and not written, and the manifest "全部保存" leaves re-makes the folder
with `visage-cli batch`. Then the review fixture folder is opened: its rows
count on after the numbers saved, and with 只显示需要检查的 ticked the list
shows exactly the rows that must be marked."""

import filecmp
import os
import shutil
import struct
import subprocess
import sys

import pyatspi

from window_driver import DIALOG_TITLE, REVIEW_TITLE, Program, poll, run_reported
from window_test import close_dialog, placement, portrait_files, wait_for_kind

NO_FACE = "03_sky.bmp"
OPENED = 1  # the second row
NUDGED_KIND = 34
STATE_COLUMN = 4  # of the list: "✓ 已保存", "不保存" or nothing


def read_bmp(path):
    """Rows of (B, G, R) pixels of a 24-bit BMP, top row first."""
    data = open(path, "rb").read()
    offset, width, height = *struct.unpack_from("<I", data, 10), *struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    return [
        [tuple(data[offset + (height - 1 - y) * stride + x * 3 :][:3]) for x in range(width)]
        for y in range(height)
    ]


def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = b"".join(bytes(p) for p in row)
        pixels += line + bytes(stride - len(line))
    header = struct.pack(
        "<2sIHHIIiiHHIIiiII", b"BM", 54 + len(pixels), 0, 0, 54, 40, width, height, 1, 24, 0,
        len(pixels), 2835, 2835, 0, 0,
    )
    with open(path, "wb") as out:
        out.write(header + pixels)


def make_photos(folder, write_fixtures, face_bmp):
    """01 the face mirrored on a wider ground, 02 the face as a PNG with
    alpha, 03 a gradient without a face, 04 the face as a JPEG turned by its
    EXIF orientation."""
    os.makedirs(folder)
    face = read_bmp(face_bmp)
    ground = [[(90, 110, 120)] * 260 for _ in range(240)]
    for y, row in enumerate(face):
        ground[y + 30][80 : 80 + len(row)] = list(reversed(row))
    write_bmp(os.path.join(folder, "01_mirrored.bmp"), ground)
    sky = [[(200 - y // 2, 150 + x // 4, 100) for x in range(160)] for y in range(200)]
    write_bmp(os.path.join(folder, NO_FACE), sky)
    made = os.path.join(folder, "made")
    os.makedirs(made)
    subprocess.run([write_fixtures, face_bmp, made], check=True)
    os.rename(os.path.join(made, "face.png"), os.path.join(folder, "02_astronaut.png"))
    os.rename(os.path.join(made, "face-turned.jpg"), os.path.join(folder, "04_turned.jpg"))
    shutil.rmtree(made)  # the other fixtures it wrote


def command_line_files(cli, photos, folder, numbers, nudged):
    """The files `visage-cli place` + `batch` make of the photos with faces,
    numbered as the rows are, kind 34 of the photo `nudged` one pixel right.
    Also the placement proposed for that kind, as (x, y)."""
    pictures = [os.path.join(photos, name) for name in sorted(numbers)]
    lines = subprocess.run(
        [cli, "place", *pictures], check=True, capture_output=True, text=True
    ).stdout.splitlines()
    manifest, proposed = [], None
    for line in lines:
        fields = line.split("\t")
        name = os.path.basename(fields[0])
        fields[1] = str(numbers[name])
        if name == nudged:
            index = 2 + NUDGED_KIND - 32
            x, y, scale = fields[index].split(",")
            proposed = (int(x), int(y))
            fields[index] = f"{int(x) + 1},{y},{scale}"
        manifest.append("\t".join(fields))
    path = os.path.join(folder, "expected.tsv")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(manifest) + "\n")
    return batch(cli, path, os.path.join(folder, "expected")), proposed


def batch(cli, manifest, out_folder):
    subprocess.run([cli, "batch", manifest, "--out", out_folder], check=True, capture_output=True)
    return out_folder


def row_cell(program, row, column):
    table = program.find("照片列表", pyatspi.ROLE_TABLE).queryTable()
    return table.getAccessibleAt(row, column)


def assert_same_files(mine, theirs, numbers):
    for number in numbers:
        for a, b in zip(portrait_files(mine, number), portrait_files(theirs, number)):
            assert filecmp.cmp(a, b, shallow=False), f"{a} differs from {b}"


def open_folder(program, photos, count):
    """打开文件夹…, the folder's path typed into the folder dialog; waits for
    every row. The list's window."""
    program.wait_side_by_side()
    program.click(program.button("打开文件夹…"))
    program.choose_file(photos)
    review = program.window(REVIEW_TITLE)
    program.find(f"{count} / {count}", pyatspi.ROLE_LABEL, review)
    return review


def mend_row(program, review, name, proposed):
    """Opens the row of `name` with Enter, moves kind 34 one pixel right in
    the preview and saves it with the dialog's 保存."""
    program.click(program.find(name, pyatspi.ROLE_TABLE_CELL, review))
    program.key("Return")
    poll("the row's photo in the dialog", lambda: program.text("头像文件路径").endswith(name))
    wait_for_kind(program, 32)
    program.click(program.find(f"{NUDGED_KIND} 号"))
    wait_for_kind(program, NUDGED_KIND)
    x, y = proposed
    poll("kind 34 as proposed", lambda: placement(program, NUDGED_KIND)[:2] == (x, y))
    program.key("Right")
    poll("kind 34 one pixel right", lambda: placement(program, NUDGED_KIND)[:2] == (x + 1, y))
    save = program.button("保存", program.window(DIALOG_TITLE))
    program.wait_enabled(save, "保存")
    program.click(save)
    poll("the opened row checked", lambda: row_cell(program, OPENED, STATE_COLUMN).name == "✓ 已保存")


def save_all(program, review, names):
    """全部保存, to its summary: every row with a face saved, the one without
    listed as not saved."""
    button = program.button("全部保存", review)
    program.wait_enabled(button, "全部保存")
    program.click(button)
    status = program.find("状态", pyatspi.ROLE_LABEL, review)
    poll("the end of 全部保存", lambda: "清单：" in status.description)
    assert f"未保存：\n{NO_FACE}（" in status.description, status.description
    for row, name in enumerate(names):
        state = row_cell(program, row, STATE_COLUMN).name
        assert state == ("不保存" if name == NO_FACE else "✓ 已保存"), f"{name}: {state}"


def make_review_fixtures(write_review_fixtures, face_bmp, folder):
    """The review fixture folder; its names, and those whose rows must be marked."""
    lines = subprocess.run(
        [write_review_fixtures, face_bmp, folder], check=True, capture_output=True, text=True
    ).stdout.splitlines()
    rows = [line.split("\t") for line in lines]
    return [name for name, _ in rows], [name for name, marked in rows if marked == "marked"]


def shown_rows(program, names):
    """The names of the rows the list shows."""
    return [
        name
        for row, name in enumerate(names)
        if program.has_state(row_cell(program, row, 1), pyatspi.STATE_SHOWING)
    ]


def only_marked(program, review, names, marked, first_number):
    """The fixture rows, numbered from `first_number`; 只显示需要检查的 ticked
    shows the marked ones, unticked all again."""
    assert [row_cell(program, r, 1).name for r in range(len(names))] == names
    number = row_cell(program, 0, 2).name
    assert number == str(first_number), f"the first row is numbered {number}"
    poll("every row shown", lambda: shown_rows(program, names) == names)
    box = program.find("只显示需要检查的", pyatspi.ROLE_CHECK_BOX, review)
    program.click(box)
    poll(f"only {marked} shown", lambda: shown_rows(program, names) == marked)
    program.click(box)
    poll("every row shown again", lambda: shown_rows(program, names) == names)


def portrait_names(folder, numbers):
    return sorted(os.path.basename(f) for n in numbers for f in portrait_files(folder, n))


def run(visage, cli, write_fixtures, write_review_fixtures, face_bmp, folder):
    photos = os.path.join(folder, "photos")
    make_photos(photos, write_fixtures, face_bmp)
    fixtures = os.path.join(folder, "fixtures")
    fixture_names, marked = make_review_fixtures(write_review_fixtures, face_bmp, fixtures)
    names = sorted(os.listdir(photos))
    # The dialog's number field is empty: the rows count up from 1.
    numbers = {name: i + 1 for i, name in enumerate(names) if name != NO_FACE}
    expected, proposed = command_line_files(cli, photos, folder, numbers, names[OPENED])
    out = os.path.join(folder, "BMPOUT")

    program = Program(visage, folder)
    try:
        review = open_folder(program, photos, len(names))
        mend_row(program, review, names[OPENED], proposed)
        # Back in the list, with the keys, on the next row with a face.
        following = names.index("04_turned.jpg")
        poll(
            "the list active on the next row",
            lambda: program.has_state(review, pyatspi.STATE_ACTIVE)
            and program.has_state(row_cell(program, following, 1), pyatspi.STATE_SELECTED),
        )
        mended = portrait_names(out, [numbers[names[OPENED]]])
        assert sorted(os.listdir(out)) == mended + ["recipes"], os.listdir(out)
        save_all(program, review, names)
        # The list closed, another folder opened from the preview.
        program.key("alt+F4")
        poll("the list to close", lambda: REVIEW_TITLE not in program.windows())
        review = open_folder(program, fixtures, len(fixture_names))
        only_marked(program, review, fixture_names, marked, max(numbers.values()) + 1)
        # The list, in front, closes first; then the dialog ends the program.
        program.key("alt+F4")
        poll("the list to close", lambda: REVIEW_TITLE not in program.windows())
        close_dialog(program)
        assert program.wait_exit() == 0
    finally:
        program.stop()

    # Three portraits, as the command line makes them; nothing of the photo
    # without a face; a recipe each; a manifest that re-makes the folder.
    written = sorted(f for f in os.listdir(out) if f.endswith(".bmp"))
    assert written == portrait_names(out, numbers.values()), f"written {written}"
    assert_same_files(out, expected, numbers.values())
    recipes = os.listdir(os.path.join(out, "recipes"))
    assert len(recipes) == len(numbers), f"recipes {recipes}"
    manifest = os.path.join(out, "photos.tsv")
    assert_same_files(out, batch(cli, manifest, os.path.join(folder, "again")), numbers.values())


def main():
    visage, cli, write_fixtures, write_review_fixtures, face_bmp = map(
        os.path.abspath, sys.argv[1:6]
    )
    return run_reported(
        "folder-review",
        lambda folder: run(visage, cli, write_fixtures, write_review_fixtures, face_bmp, folder),
    )


if __name__ == "__main__":
    sys.exit(main())
