#!/usr/bin/python3
"""End-to-end tests of the window as shipped: the real program (its own main,
its modal loops) under a window manager, driven only by real input events.
Run inside x_session.sh:

    window_test.py RUN VISAGE VISAGE_CLI PHOTO

RUN is "auto-place" (choose, 自动放置 at once, kind 33 nudged in the preview,
a second nudge undone with Ctrl+Z, 保存: the files equal the command line's,
kind 33 one pixel to the right), "careful-place" (the photo with a helmet's
dark band across the brows, which only the careful search finds: 自动放置, the
status line saying so, 保存: the files equal the command line's) or
"back-and-forward" (going back and forward, the preview's check boxes, the
abandon question on close)."""

import filecmp
import os
import re
import subprocess
import sys

import pyatspi

from window_driver import DIALOG_TITLE, PREVIEW_TITLE, Program, poll, run_reported

KINDS = range(32, 37)
PLACEMENT = re.compile(r"X (-?\d+)\s+Y (-?\d+)\s+缩放 ([\d.]+)")


def placement(program, kind):
    """X, Y and zoom text of `kind` as its preview tile tells them."""
    tile = program.find(f"{kind} 号")
    match = PLACEMENT.search(tile.description)
    assert match, f"tile {kind} says {tile.description!r}"
    return int(match.group(1)), int(match.group(2)), match.group(3)


def caption(program):
    return program.text("画框说明")


def close_dialog(program):
    """The close command of the window manager (Alt+F4) on the dialog."""
    program.click(program.find("头像资源编号", pyatspi.ROLE_LABEL))
    program.key("alt+F4")


def wait_for_kind(program, kind):
    poll(f"kind {kind} in the frame", lambda: caption(program).startswith(f"{kind}  "))


def portrait_files(folder, number):
    return [os.path.join(folder, f"{kind:05d}_{number:05d}.bmp") for kind in KINDS]


def command_line_files(cli, photo, folder, nudge_kind):
    """The five files `visage-cli place` + `batch` make of `photo`, with
    `nudge_kind` one pixel further right."""
    line = subprocess.run(
        [cli, "place", photo], check=True, capture_output=True, text=True
    ).stdout.strip()
    fields = line.split("\t")
    index = 2 + nudge_kind - 32
    x, rest = fields[index].split(",", 1)
    fields[index] = f"{int(x) + 1},{rest}"
    manifest = os.path.join(folder, "nudged.tsv")
    with open(manifest, "w", encoding="utf-8") as out:
        out.write("\t".join(fields) + "\n")
    out_folder = os.path.join(folder, "cli")
    subprocess.run([cli, "batch", manifest, "--out", out_folder], check=True, capture_output=True)
    proposed = fields[index].split(",")
    return portrait_files(out_folder, int(fields[1])), (int(x), int(proposed[1]))


def choose_photo(program, photo):
    """Once both windows stand: 选择头像文件, the path typed into the file dialog."""
    dialog, _ = program.wait_side_by_side()
    program.click(program.button("选择头像文件", dialog))
    program.choose_file(photo)
    wait_for_kind(program, 32)
    return dialog


def run_auto_place(visage, cli, photo, folder):
    program = Program(visage, folder)
    try:
        dialog = choose_photo(program, photo)
        # At once: the face search may still be running; the press waits for it.
        program.click(program.button("自动放置"))
        save = program.button("保存", dialog)
        program.wait_enabled(save, "保存")
        program.assert_no_box()
        status = program.find("状态").description
        assert "太小" not in status, status

        program.click(program.find("33 号"))
        wait_for_kind(program, 33)
        expected, (x, y) = command_line_files(cli, photo, folder, 33)
        poll("kind 33 at its proposal", lambda: placement(program, 33)[:2] == (x, y))
        program.key("Right")
        poll("kind 33 one pixel right", lambda: placement(program, 33)[:2] == (x + 1, y))
        # A nudge too many, taken back: the exact placement before it returns.
        program.key("Right")
        poll("kind 33 two pixels right", lambda: placement(program, 33)[:2] == (x + 2, y))
        program.key("ctrl+z")
        poll("kind 33 back at one pixel right", lambda: placement(program, 33)[:2] == (x + 1, y))
        program.click(save)
        written = portrait_files(os.path.join(folder, "BMPOUT"), 1)
        poll("the five files", lambda: all(os.path.exists(f) for f in written))
        poll("the save to end", lambda: not program.has_state(save, pyatspi.STATE_ENABLED))
        program.assert_no_box()
        for mine, theirs in zip(written, expected):
            assert filecmp.cmp(mine, theirs, shallow=False), f"{mine} differs from {theirs}"

        # Saved: the close box ends the program without a question.
        close_dialog(program)
        assert program.wait_exit() == 0
    finally:
        program.stop()


def helmeted_copy(photo, folder):
    """`photo` (a 24-bit BMP) with rows 60 to 73 from the top dark gray."""
    with open(photo, "rb") as source:
        data = bytearray(source.read())
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    assert int.from_bytes(data[28:30], "little") == 24, "a 24-bit photo"
    stride = (width * 3 + 3) & ~3
    for y in range(60, 74):
        start = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        data[start : start + 3 * width] = b"\x1e" * (3 * width)
    path = os.path.join(folder, "helmet.bmp")
    with open(path, "wb") as out:
        out.write(data)
    return path


def run_careful_place(visage, cli, photo, folder):
    photo = helmeted_copy(photo, folder)
    program = Program(visage, folder)
    try:
        dialog = choose_photo(program, photo)
        program.click(program.button("自动放置"))
        status = lambda: program.find("状态").description
        poll("the careful search on the status line", lambda: "正在仔细寻找人脸…" in status())
        save = program.button("保存", dialog)
        program.wait_enabled(save, "保存")
        program.assert_no_box()
        assert "人脸是仔细寻找才找到的" in status(), status()

        line = subprocess.run(
            [cli, "place", photo], check=True, capture_output=True, text=True
        ).stdout.strip()
        manifest = os.path.join(folder, "careful.tsv")
        with open(manifest, "w", encoding="utf-8") as out:
            out.write(line + "\n")
        out_folder = os.path.join(folder, "cli")
        subprocess.run([cli, "batch", manifest, "--out", out_folder], check=True, capture_output=True)
        program.click(save)
        written = portrait_files(os.path.join(folder, "BMPOUT"), 1)
        poll("the five files", lambda: all(os.path.exists(f) for f in written))
        poll("the save to end", lambda: not program.has_state(save, pyatspi.STATE_ENABLED))
        expected = portrait_files(out_folder, int(line.split("\t")[1]))
        for mine, theirs in zip(written, expected):
            assert filecmp.cmp(mine, theirs, shallow=False), f"{mine} differs from {theirs}"
        close_dialog(program)
        assert program.wait_exit() == 0
    finally:
        program.stop()


def run_back_and_forward(visage, cli, photo, folder):
    program = Program(visage, folder)
    try:
        dialog = choose_photo(program, photo)
        # Keys act on the picture after 下一步, though the button keeps the focus.
        next_step = program.button("下一步", dialog)
        program.click(next_step)
        wait_for_kind(program, 33)
        program.key("Down", "Down", "shift+Right")
        poll("kind 33 moved by the keys", lambda: placement(program, 33)[:2] == (10, 2))
        program.click(next_step)
        wait_for_kind(program, 34)

        # Back to 32 from the preview, then forward again to 33 and 34.
        program.click(program.find("32 号"))
        wait_for_kind(program, 32)
        program.key("Left")
        poll("kind 32 moved", lambda: placement(program, 32)[:2] == (-1, 0))
        program.click(program.find("33 号"))
        wait_for_kind(program, 33)
        assert placement(program, 33)[:2] == (10, 2), "kind 33 lost its placement"
        program.click(program.find("34 号"))
        wait_for_kind(program, 34)
        program.assert_no_box()

        # The check boxes: the mask shows over the frame; the wheel zooms about
        # the pointer once asked to.
        mask = program.find("显示蒙版", pyatspi.ROLE_CHECK_BOX)
        program.click(mask)
        poll("显示蒙版 checked", lambda: program.has_state(mask, pyatspi.STATE_CHECKED))
        program.find("蒙版")
        pointer = program.find("以指针为中心缩放", pyatspi.ROLE_CHECK_BOX)
        program.click(pointer)
        poll("以指针为中心缩放 checked", lambda: program.has_state(pointer, pyatspi.STATE_CHECKED))
        before = placement(program, 34)
        frame = program.find("画框")
        box = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        program.click_at(box.x + box.width - 20, box.y + box.height - 20, button=4)
        after = poll("a zoom about the pointer", lambda: placement(program, 34) != before and placement(program, 34))
        assert after[0] < before[0] and after[1] < before[1], f"{before} -> {after}"
        program.assert_no_box()

        # Closing in the middle asks; 取消 keeps everything, 确定 ends.
        close_dialog(program)
        question = program.window(program.wait_for_box())
        assert question.name == "警告!", question.name
        program.find("文件未编辑完成，确认放弃编辑吗?", within=question)
        program.click(program.button("取消", question))
        poll("the question to close", lambda: not program.other_windows())
        assert caption(program).startswith("34  ")
        assert placement(program, 33)[:2] == (10, 2)
        close_dialog(program)
        question = program.window(program.wait_for_box())
        program.click(program.button("确定", question))
        assert program.wait_exit() == 0
        assert not os.path.exists(os.path.join(folder, "BMPOUT")), "closing wrote files"
    finally:
        program.stop()


RUNS = {
    "auto-place": run_auto_place,
    "careful-place": run_careful_place,
    "back-and-forward": run_back_and_forward,
}


def main():
    run, visage, cli, photo = (os.path.abspath(a) if i else a for i, a in enumerate(sys.argv[1:5]))
    return run_reported(run, lambda folder: RUNS[run](visage, cli, photo, folder))


if __name__ == "__main__":
    sys.exit(main())
