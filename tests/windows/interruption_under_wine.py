#!/usr/bin/python3
"""The Windows command under wine when an export is cut off: Ctrl+C (wine turns SIGINT into
the console event) while the threads write, a disk that fills up, and the temporary file that
a killed export left.

Usage: interruption_under_wine.py interrupt|full-disk|leftovers WINE_RUN... COMMAND WORK
Exits 77 (skipped) for full-disk where no small file system can be mounted (it needs root)."""
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

mode, *wine_run, command, work = sys.argv[1:]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def fail(text):
    print(text)
    sys.exit(1)


def vantory(*arguments, timeout=120):
    """Runs the command; answers its exit status and standard error. Its output goes to files:
    wine's session programs, started by the first program of a session, keep the handles they
    got, and a pipe would never end."""
    with open(os.path.join(work, "stderr.txt"), "wb") as err, open(os.path.join(work, "stdout.bin"), "wb") as out:
        status = subprocess.run([*wine_run, command, *arguments], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                timeout=timeout).returncode
    with open(os.path.join(work, "stderr.txt"), "rb") as err:
        return status, err.read().decode(errors="replace")


def leftovers(folder):
    return sorted(os.path.basename(name) for name in glob.glob(os.path.join(folder, ".vantory-*")))


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
playlist = os.path.join(work, "list.m3u")
with open(playlist, "w") as out:
    out.write("".join(f"http://example.org/track{index}.flac\n" for index in range(20000)))

if mode == "interrupt":
    # Each line is 3000 bytes: the export writes for a while, on its formatting threads.
    folder = os.path.join(work, "out")
    os.makedirs(folder)
    target = os.path.join(folder, "out.txt")
    with open(target, "w") as out:
        out.write("earlier export")
    err = open(os.path.join(work, "stderr.txt"), "wb")
    run = subprocess.Popen([*wine_run, command, "export", "-q", "--jobs", "4", "--format", "0", "--display-format",
                            "$repeat(x,3000)", "-o", windows_path(target), windows_path(playlist)],
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
    deadline = time.monotonic() + 60
    while not leftovers(folder) and run.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    if run.poll() is not None:
        fail(f"the export ended ({run.returncode}) before its new file was seen: nothing was interrupted")
    time.sleep(0.2)
    run.send_signal(signal.SIGINT)
    try:
        run.wait(timeout=30)
    except subprocess.TimeoutExpired:
        run.kill()
        run.wait()
        fail("still running 30 s after Ctrl+C")
    # STATUS_CONTROL_C_EXIT, of which the Linux side sees the low byte.
    err.close()
    if run.returncode != 0xC000013A & 0xFF:
        with open(os.path.join(work, "stderr.txt"), "rb") as said:
            fail(f"exit status {run.returncode} after Ctrl+C, not STATUS_CONTROL_C_EXIT; standard error:\n"
                 f"{said.read().decode(errors='replace')}")
    with open(target) as kept:
        if kept.read() != "earlier export" or leftovers(folder):
            fail(f"after Ctrl+C the folder holds {os.listdir(folder)}, and out.txt changed or a temporary stayed")
    sys.exit(0)

if mode == "full-disk":
    folder = os.path.join(work, "full")
    os.makedirs(folder)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", folder],
                      capture_output=True).returncode != 0:
        print("cannot mount a small tmpfs here (it needs root and CAP_SYS_ADMIN)")
        sys.exit(77)
    try:
        target = os.path.join(folder, "out.html")
        status, said = vantory("export", "-q", "--no-stylesheet", "--format", "html", "-o", windows_path(target),
                               windows_path(playlist))
        expected = f'vantory: cannot write "{windows_path(target)}": No space left on device\r\n'
        if status != 1 or not said.startswith(expected) or os.listdir(folder):
            fail(f"a full disk gave exit status {status}, left {os.listdir(folder)}, and said:\n{said}\n"
                 f"expected it to start with:\n{expected}")
    finally:
        subprocess.run(["umount", folder])
    sys.exit(0)

if mode == "leftovers":
    # What a killed export left is removed by the next one to the folder; a name not exactly
    # ours stays. No process has the id 999996 here.
    folder = os.path.join(work, "out")
    os.makedirs(folder)
    for name in (".vantory-999996-1.tmp", ".vantory-999996-1.tmp.bak", ".vantory-0999996-1.tmp"):
        with open(os.path.join(folder, name), "w") as out:
            out.write("left")
    status, said = vantory("export", "-q", "--format", "0", "-o", windows_path(os.path.join(folder, "out.txt")),
                           windows_path(playlist))
    left = sorted(os.listdir(folder))
    if status != 0 or left != [".vantory-0999996-1.tmp", ".vantory-999996-1.tmp.bak", "out.txt"]:
        fail(f"exit status {status}, the folder holds {left}; standard error:\n{said}")
    sys.exit(0)

fail(f"unknown mode {mode}")
