#!/usr/bin/python3
"""End-to-end tests of the window behaving as a desktop tool: fixed places,
the keyboard, the command line. Run inside x_session.sh:

    desktop_test.py RUN VISAGE VISAGE_CLI FACE.bmp DRAG_SOURCE

RUN is one of:
  auto-place-twice  a photo with two faces: 自动放置 clicked twice at the same
                    screen point gives "人脸 2/2".
  open-file-drag    `visage PHOTO` with "选好图片后自动放置" ticked and no model
                    cache (a slow first search): the busy state shows, a drag
                    made during the search is kept, the other kinds take the
                    proposals, and the files equal the command line's.
  open-folder       `visage FOLDER`: the list opens; Enter opens a row and
                    Ctrl+S saves it at once; Enter on the next row, Enter saves;
                    on the third, 下一张脸 then Enter, Enter saves its second face.
  drop-picture      a photo dragged from another program's window (XDND) and
                    dropped on the dialog opens as if chosen; dropped again on
                    the preview with a portrait in the making, it asks first
                    and 取消 keeps the portrait."""

import filecmp
import os
import subprocess
import sys
import time

import pyatspi

from review_test import read_bmp, write_bmp
from window_driver import DIALOG_TITLE, REVIEW_TITLE, Program, poll, run_reported, xdotool
from window_test import caption, close_dialog, placement, portrait_files, wait_for_kind

SETTINGS = os.path.join("Local AppWizard-Generated Applications", "visage.conf")


def two_faces(face_bmp, path):
    """The face and its mirror image side by side on a grey ground."""
    face = read_bmp(face_bmp)
    height, width = len(face), len(face[0])
    ground = [[(120, 120, 120)] * (2 * width + 60) for _ in range(height + 40)]
    for y, row in enumerate(face):
        ground[y + 20][20 : 20 + width] = row
        ground[y + 20][40 + width : 40 + 2 * width] = list(reversed(row))
    write_bmp(path, ground)


def tick_auto_place(folder):
    """"选好图片后自动放置" ticked before the program starts."""
    path = os.path.join(folder, "config", SETTINGS)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write("[preview]\nautoPlaceOnChoice=true\n")


def cli_files(cli, pictures, numbers, folder, change=None, face=1):
    """The files `visage-cli place` + `batch` make of `pictures` under
    `numbers`; `change(fields)` may alter the first line's placements first.
    Also the placements proposed, as lists of (x, y, scale) texts."""
    lines = subprocess.run(
        [cli, "place", "--face", str(face), *pictures], check=True, capture_output=True, text=True
    ).stdout.splitlines()
    manifest, proposed = [], []
    for line, number in zip(lines, numbers):
        fields = line.split("\t")
        fields[1] = str(number)
        proposed.append([f.split(",") for f in fields[2:7]])
        if change and not manifest:
            change(fields)
        manifest.append("\t".join(fields))
    path = os.path.join(folder, f"expected-{face}.tsv")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(manifest) + "\n")
    out_folder = os.path.join(folder, "expected")
    subprocess.run([cli, "batch", path, "--out", out_folder], check=True, capture_output=True)
    return out_folder, proposed


def assert_same(written_folder, expected_folder, number):
    mine, theirs = portrait_files(written_folder, number), portrait_files(expected_folder, number)
    # A save takes a fraction of a second: one that did not start fails soon.
    poll(f"the five files of {number}", lambda: all(os.path.exists(f) for f in mine), timeout=20)
    for a, b in zip(mine, theirs):
        assert filecmp.cmp(a, b, shallow=False), f"{a} differs from {b}"


def drag_file(program, drag_source, path, target):
    """Drags `path` from a window of `drag_source` at the screen's lower left
    onto the centre of `target`, through the X server's XDND protocol.
    Whether a window took it."""
    height = subprocess.run(
        ["xdotool", "getdisplaygeometry"], check=True, capture_output=True, text=True
    ).stdout.split()[1]
    source = subprocess.Popen(
        [drag_source, path, "0", str(int(height) - 120)],
        stdout=subprocess.PIPE,
        text=True,
    )
    try:
        found = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^drag source$"],
            check=True, capture_output=True, text=True, timeout=20,
        ).stdout.split()[0]
        shape = dict(
            line.split("=")
            for line in subprocess.run(
                ["xdotool", "getwindowgeometry", "--shell", found],
                check=True, capture_output=True, text=True,
            ).stdout.split()
        )
        x = int(shape["X"]) + int(shape["WIDTH"]) // 2
        y = int(shape["Y"]) + int(shape["HEIGHT"]) // 2
        tx, ty = program.centre(target)
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("mousedown", "1")
        for step in range(1, 11):
            xdotool(
                "mousemove", "--sync", str(x + (tx - x) * step // 10), str(y + (ty - y) * step // 10)
            )
            time.sleep(0.05)
        time.sleep(0.2)
        xdotool("mouseup", "1")
        print("drag source:", source.communicate(timeout=20)[0].strip(), flush=True)
        return source.returncode == 0
    finally:
        if source.poll() is None:
            source.kill()
            source.wait()


def run_drop_picture(visage, cli, face_bmp, folder, drag_source):
    program = Program(visage, folder)
    try:
        dialog, preview = program.wait_side_by_side()
        assert drag_file(program, drag_source, face_bmp, program.find("画框", within=dialog))
        poll("the dropped photo opened", lambda: program.text("头像文件路径", dialog) == face_bmp)
        wait_for_kind(program, 32)
        program.key("Right")
        poll("kind 32 moved", lambda: placement(program, 32)[:2] == (1, 0))
        assert drag_file(program, drag_source, face_bmp, program.find("32 号", within=preview))
        question = program.window(program.wait_for_box())
        program.find("文件未编辑完成，确认放弃编辑吗?", within=question)
        program.click(program.button("取消", question))
        poll("the question to close", lambda: not program.other_windows())
        assert placement(program, 32)[:2] == (1, 0), "the portrait was not kept"
        close_dialog(program)
        question = program.window(program.wait_for_box())
        program.click(program.button("确定", question))
        assert program.wait_exit() == 0
    finally:
        program.stop()


def run_auto_place_twice(visage, cli, face_bmp, folder):
    photo = os.path.join(folder, "two.bmp")
    two_faces(face_bmp, photo)
    program = Program(visage, folder, [photo])
    try:
        dialog, _ = program.wait_side_by_side()
        poll("the photo opened", lambda: program.text("头像文件路径", dialog) == photo)
        status = program.find("状态")
        button = program.button("自动放置")
        x, y = program.centre(button)
        program.click_at(x, y)
        poll('"人脸 1/2"', lambda: status.description.startswith("人脸 1/2"))
        # The same point again: the button has not moved under it.
        program.click_at(x, y)
        # The faces are found already: the second press answers at once.
        poll('"人脸 2/2"', lambda: status.description.startswith("人脸 2/2"), timeout=15)
        assert program.centre(button) == (x, y), f"自动放置 moved to {program.centre(button)}"
        program.assert_no_box()
        program.key("ctrl+s")
        saved = portrait_files(os.path.join(folder, "BMPOUT"), 1)
        poll("the save", lambda: all(os.path.exists(f) for f in saved), timeout=20)
        close_dialog(program)
        assert program.wait_exit() == 0
    finally:
        program.stop()


def run_open_file_drag(visage, cli, face_bmp, folder):
    tick_auto_place(folder)
    dx, dy = 40, 20
    expected, proposed = cli_files(
        cli, [face_bmp], [1], folder, lambda fields: fields.__setitem__(2, f"{dx},{dy},1")
    )
    # No model cache: the first search makes it, which takes seconds.
    cache = {"XDG_CACHE_HOME": os.path.join(folder, "cache")}
    program = Program(visage, folder, [face_bmp], env_extra=cache)
    try:
        program.wait_side_by_side()
        wait_for_kind(program, 32)
        # The search runs for seconds: the preview shows it is busy.
        busy = program.find("正在寻找人脸", pyatspi.ROLE_PROGRESS_BAR, timeout=10)
        frame = program.find("画框")
        program.drag(frame, dx, dy)
        poll("kind 32 where it was dragged", lambda: placement(program, 32)[:2] == (dx, dy))
        status = program.find("状态")
        poll("the proposals", lambda: status.description not in ("", "正在寻找人脸…"))
        assert "32 号保持你的放置" in status.description, status.description
        assert caption(program).startswith("32  "), "the dialog jumped away from kind 32"
        assert placement(program, 32)[:2] == (dx, dy), "the drag was overwritten"
        x, y, _ = proposed[0][1]
        assert placement(program, 33)[:2] == (int(x), int(y)), "kind 33 lacks its proposal"
        poll("the busy state to end", lambda: not program.has_state(busy, pyatspi.STATE_SHOWING))
        save = program.button("保存", program.window(DIALOG_TITLE))
        program.wait_enabled(save, "保存")
        program.key("ctrl+s")
        assert_same(os.path.join(folder, "BMPOUT"), expected, 1)
        close_dialog(program)
        assert program.wait_exit() == 0
    finally:
        program.stop()


def run_open_folder(visage, cli, face_bmp, folder):
    photos = os.path.join(folder, "photos")
    os.makedirs(photos)
    face = read_bmp(face_bmp)
    write_bmp(os.path.join(photos, "a.bmp"), face)
    write_bmp(os.path.join(photos, "b.bmp"), [list(reversed(row)) for row in face])
    two_faces(face_bmp, os.path.join(photos, "c.bmp"))
    pictures = [os.path.join(photos, n) for n in ("a.bmp", "b.bmp")]
    expected, _ = cli_files(cli, pictures, [1, 2], folder)
    cli_files(cli, [os.path.join(photos, "c.bmp")], [3], folder, face=2)
    program = Program(visage, folder, [photos])
    try:
        review = program.window(REVIEW_TITLE)
        program.find("3 / 3", pyatspi.ROLE_LABEL, review)
        poll("the list active", lambda: program.has_state(review, pyatspi.STATE_ACTIVE))
        program.key("Return")
        poll("the row in the dialog", lambda: program.text("头像文件路径").endswith("a.bmp"))
        program.key("ctrl+s")  # at once: every kind is placed
        out = os.path.join(folder, "BMPOUT")
        assert_same(out, expected, 1)
        poll("the list active again", lambda: program.has_state(review, pyatspi.STATE_ACTIVE))
        program.key("Return")
        poll("the next row in the dialog", lambda: program.text("头像文件路径").endswith("b.bmp"))
        program.key("Return")  # 保存 has the focus
        assert_same(out, expected, 2)
        # The next row's second face: Enter still opens the row after the button.
        poll("the list active on c.bmp", lambda: program.has_state(review, pyatspi.STATE_ACTIVE))
        program.click(program.button("下一张脸", review))
        program.key("Return")
        poll("c.bmp in the dialog", lambda: program.text("头像文件路径").endswith("c.bmp"), timeout=15)
        program.key("Return")
        assert_same(out, expected, 3)
        program.assert_no_box()
        program.key("alt+F4")
        poll("the list to close", lambda: REVIEW_TITLE not in program.windows())
        close_dialog(program)
        assert program.wait_exit() == 0
    finally:
        program.stop()


RUNS = {
    "auto-place-twice": run_auto_place_twice,
    "open-file-drag": run_open_file_drag,
    "open-folder": run_open_folder,
}


def main():
    run, visage, cli, face, drag_source = (
        os.path.abspath(a) if i else a for i, a in enumerate(sys.argv[1:6])
    )
    if run == "drop-picture":
        return run_reported(
            run, lambda folder: run_drop_picture(visage, cli, face, folder, drag_source)
        )
    return run_reported(run, lambda folder: RUNS[run](visage, cli, face, folder))


if __name__ == "__main__":
    sys.exit(main())
