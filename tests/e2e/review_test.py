#!/usr/bin/python3
"""End-to-end test of the folder review as shipped: the real program under a
window manager, driven only by real input events. Run inside x_session.sh:

    review_test.py VISAGE VISAGE_CLI WRITE_PHOTO_FIXTURES FACE.bmp

A folder of four small photos (a BMP, a PNG, a picture without a face, a
JPEG) is opened with "打开文件夹…"; the second row is opened with Enter, kind
34 nudged one pixel right in the preview and saved with the dialog's 保存,
which checks its row; "全部保存" writes the rest. The files equal those the
command line makes for the same placements, the photo without a face is
listed and not written, and the manifest "全部保存" leaves re-makes the folder
with `visage-cli batch`."""

import filecmp
import os
import struct
import subprocess
import sys
import tempfile

import pyatspi

from window_driver import DIALOG_TITLE, REVIEW_TITLE, Program, poll
from window_test import KINDS, placement, portrait_files, wait_for_kind

NO_FACE = "03_sky.bmp"
OPENED = 1  # the second row
NUDGED_KIND = 34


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
    os.rmdir(made)


def command_line_files(cli, photos, folder, numbers):
    """The files `visage-cli place` + `batch` make of the photos with faces,
    numbered as the rows are, the opened row's kind 34 one pixel right. Also
    the placement proposed for that kind, as (x, y)."""
    pictures = [os.path.join(photos, name) for name in sorted(numbers)]
    lines = subprocess.run(
        [cli, "place", *pictures], check=True, capture_output=True, text=True
    ).stdout.splitlines()
    manifest, proposed = [], None
    for line in lines:
        fields = line.split("\t")
        name = os.path.basename(fields[0])
        fields[1] = str(numbers[name])
        if name == sorted(numbers)[OPENED]:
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


STATE_COLUMN = 4


def assert_same_files(mine, theirs, numbers):
    for number in numbers:
        for a, b in zip(portrait_files(mine, number), portrait_files(theirs, number)):
            assert filecmp.cmp(a, b, shallow=False), f"{a} differs from {b}"


def run(visage, cli, write_fixtures, face_bmp, folder):
    photos = os.path.join(folder, "photos")
    make_photos(photos, write_fixtures, face_bmp)
    names = sorted(os.listdir(photos))
    # The dialog's number field is empty: the rows count up from 1.
    numbers = {name: i + 1 for i, name in enumerate(names) if name != NO_FACE}
    expected, (x, y) = command_line_files(cli, photos, folder, numbers)

    program = Program(visage, folder)
    try:
        program.wait_side_by_side()
        program.click(program.button("打开文件夹…"))
        program.choose_file(photos)
        review = program.window(REVIEW_TITLE)
        program.find(f"{len(names)} / {len(names)}", pyatspi.ROLE_LABEL, review)

        # The second row, opened with Enter: all five placed as proposed.
        program.click(program.find(names[OPENED], pyatspi.ROLE_TABLE_CELL, review))
        program.key("Return")
        poll("the row's photo in the dialog", lambda: program.text("头像文件路径").endswith(names[OPENED]))
        wait_for_kind(program, 32)
        program.click(program.find(f"{NUDGED_KIND} 号"))
        wait_for_kind(program, NUDGED_KIND)
        poll("kind 34 as proposed", lambda: placement(program, NUDGED_KIND)[:2] == (x, y))
        program.key("Right")
        poll("kind 34 one pixel right", lambda: placement(program, NUDGED_KIND)[:2] == (x + 1, y))
        save = program.button("保存", program.window(DIALOG_TITLE))
        program.wait_enabled(save, "保存")
        program.click(save)
        poll(
            "the opened row checked",
            lambda: row_cell(program, OPENED, STATE_COLUMN).name == "✓ 已保存",
        )
        out = os.path.join(folder, "BMPOUT")
        assert sorted(os.listdir(out)) == sorted(
            [os.path.basename(f) for f in portrait_files(out, numbers[names[OPENED]])] + ["recipes"]
        ), os.listdir(out)

        save_all = program.button("全部保存", review)
        program.wait_enabled(save_all, "全部保存")
        program.click(save_all)
        status = program.find("状态", pyatspi.ROLE_LABEL, review)
        poll("the end of 全部保存", lambda: "清单：" in status.description)
        assert f"未保存：\n{NO_FACE}（" in status.description, status.description
        for name in names:
            state = row_cell(program, names.index(name), STATE_COLUMN).name
            assert state == ("不保存" if name == NO_FACE else "✓ 已保存"), f"{name}: {state}"
    finally:
        program.stop()

    # Three portraits, as the command line makes them; nothing of the photo
    # without a face; a recipe each; a manifest that re-makes the folder.
    written = sorted(f for f in os.listdir(out) if f.endswith(".bmp"))
    wanted = sorted(os.path.basename(f) for n in numbers.values() for f in portrait_files(out, n))
    assert written == wanted, f"written {written}"
    assert_same_files(out, expected, numbers.values())
    recipes = sorted(os.listdir(os.path.join(out, "recipes")))
    assert len(recipes) == len(numbers), f"recipes {recipes}"
    manifest = os.path.join(out, "photos.tsv")
    assert_same_files(out, batch(cli, manifest, os.path.join(folder, "again")), numbers.values())


def main():
    visage, cli, write_fixtures, face_bmp = map(os.path.abspath, sys.argv[1:5])
    with tempfile.TemporaryDirectory(prefix="visage-e2e-") as folder:
        try:
            run(visage, cli, write_fixtures, face_bmp, folder)
        except Exception as failure:
            log = os.path.join(folder, "visage.log")
            if os.path.exists(log):
                sys.stderr.write(open(log, encoding="utf-8", errors="replace").read())
            sys.stderr.write(f"FAILED folder-review: {failure!r}\n")
            return 1
    print("passed folder-review")
    return 0


if __name__ == "__main__":
    sys.exit(main())
