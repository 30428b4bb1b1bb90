#!/usr/bin/env python3
"""Times the whole `vantory export` command and prints each goal as a ratio measured in this run.

Rows (the goal beside each):
  - Plain Text export of 10^6 entries (M3U8 with #EXTINF, default display format) against
    `vantory_export_reference`, a minimal one-thread program writing the same bytes
  - the same at 10^5 against `column -t -s TAB -R 2` aligning the already formatted lines
  - HTML export of 10^6 entries against the same minimal program
  - peak memory of the Plain Text export of 10^6 entries
  - the time per entry at 10^6 against that at 10^4, for both formats
  - for comparison, no goal: the same 10^6 Plain Text export without -q, each missing file
    warned about (standard error goes to /dev/null)
  - a folder of 10,000 tagged FLAC files, all cores against one (`taskset -c 0`), warm cache
  - the same cold: before every run, each file's cached pages are dropped with
    posix_fadvise(POSIX_FADV_DONTNEED) (only the benchmark's own files; nothing system-wide)

The playlists name local files that do not exist, in 100 folders. Every export runs with
--no-tags and all but the comparison row's with -q: such a run neither looks at those files nor
keeps a warning for each, and the reference program does not look at them either. The outputs of the reference program and
of the command are compared byte for byte, and so are the folder exports on all cores and on
one; a difference stops the run.

Usage: bench/vantory_export_benchmark.py [BIN]   (BIN: the folder with `vantory` and
       `vantory_export_reference`; default build/bench/bin)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

FOLDER_FILES = 10_000


def make_playlist(path, count):
    with open(path, "w", encoding="utf-8") as out:
        out.write("#EXTM3U\n")
        for i in range(count):
            seconds = 60 + (i * 37) % 540
            out.write(f"#EXTINF:{seconds},Artist {i % 997} - Title number {i} & more <live>\n")
            out.write(f"music/{i % 100}/track {i}.flac\n")


def run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE):
    """Answers (seconds, peak resident kilobytes) of one run of `command`. Its standard error is
    read only once it has ended: a command that writes much there needs stderr=DEVNULL."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=stdout, stderr=stderr)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        told = process.stderr.read().decode(errors="replace") if process.stderr else ""
        sys.exit(f"failed: {' '.join(command)}: {told}")
    return elapsed, usage.ru_maxrss


def best_of(runs, command, before=None):
    """The shortest time and the highest peak memory of `runs` runs; `before()` precedes each."""
    results = []
    for _ in range(runs):
        if before:
            before()
        results.append(run(command))
    return min(r[0] for r in results), max(r[1] for r in results)


def same_bytes(first, second, what):
    with open(first, "rb") as a, open(second, "rb") as b:
        if a.read() != b.read():
            sys.exit(f"{what}: the outputs differ ({first}, {second})")


def flac_with_tags(template, tags):
    """The bytes of the FLAC file `template` with its Vorbis comments replaced by `tags`."""
    assert template[:4] == b"fLaC"
    at, blocks, last = 4, [], False
    while not last:
        header = template[at]
        last = bool(header & 0x80)
        size = int.from_bytes(template[at + 1:at + 4], "big")
        if header & 0x7F not in (4, 1):  # keep all but the comments and the padding
            blocks.append((header & 0x7F, template[at + 4:at + 4 + size]))
        at += 4 + size
    vendor = b"bench"
    comment = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(tags))
    for key, value in tags:
        entry = f"{key}={value}".encode()
        comment += struct.pack("<I", len(entry)) + entry
    blocks.insert(1, (4, comment))
    out = bytearray(b"fLaC")
    for index, (kind, body) in enumerate(blocks):
        out.append(kind | (0x80 if index == len(blocks) - 1 else 0))
        out += len(body).to_bytes(3, "big") + body
    return bytes(out + template[at:])


def make_tagged_folder(folder, count):
    """`count` tagged FLAC files of 0.1 s in folders of 100; answers their paths."""
    os.makedirs(folder)
    template_path = os.path.join(folder, "template.flac")
    subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", template_path, "trim", "0", "0.1"], check=True)
    with open(template_path, "rb") as source:
        template = source.read()
    os.remove(template_path)
    paths = []
    for i in range(count):
        sub = os.path.join(folder, f"disc {i // 100:03}")
        os.makedirs(sub, exist_ok=True)
        path = os.path.join(sub, f"track {i % 100:02}.flac")
        tags = [("ARTIST", f"Artist {i % 97}"), ("TITLE", f"Title {i}"), ("ALBUM", f"Album {i // 100}"),
                ("TRACKNUMBER", f"{i % 100 + 1}/100"), ("DATE", str(1960 + i % 60)), ("GENRE", "Bench")]
        with open(path, "wb") as out:
            out.write(flac_with_tags(template, tags))
        paths.append(path)
    os.sync()  # written back, so that their pages can be dropped
    return paths


def drop_cached_pages(paths):
    for path in paths:
        descriptor = os.open(path, os.O_RDONLY)
        try:
            os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(descriptor)


def print_row(what, ratio, goal, detail):
    verdict = "ok" if goal is None or ratio <= goal else "MISSED"
    shown_goal = "-" if goal is None else f"<= {goal:g}"
    print(f"{what:<60}{ratio:>9.3f}  {shown_goal:<9}{verdict:<8}{detail}")


def main():
    bin_folder = sys.argv[1] if len(sys.argv) > 1 else "build/bench/bin"
    vantory = os.path.join(bin_folder, "vantory")
    reference = os.path.join(bin_folder, "vantory_export_reference")
    cores = len(os.sched_getaffinity(0))
    work = tempfile.mkdtemp(prefix="vantory-bench-")
    try:
        lists = {}
        for size in (10**4, 10**5, 10**6):
            lists[size] = os.path.join(work, f"list-{size}.m3u8")
            make_playlist(lists[size], size)

        def export(name, size, output, runs):
            return best_of(runs, [vantory, "export", "-q", "--format", name, "--no-tags", "-o", output, lists[size]])

        print(f"{'workload':<60}{'ratio':>9}  {'goal':<9}{'verdict':<8}measured")
        rows = {}
        for name, kind, goal in (("Plain Text", "text", 2.5), ("HTML", "html", 3.0)):
            ours = os.path.join(work, f"out.{kind}")
            theirs = os.path.join(work, f"reference.{kind}")
            seconds, peak = export(name, 10**6, ours, 3)
            reference_seconds, _ = best_of(3, [reference, kind, lists[10**6], theirs])
            same_bytes(ours, theirs, f"{name} export of 10^6 entries and the reference program")
            rows[name] = (seconds, peak)
            print_row(f"{name} export, 10^6 entries / reference program", seconds / reference_seconds, goal,
                      f"{seconds:.3f} s / {reference_seconds:.3f} s")
            if name == "Plain Text":
                small, _ = export(name, 10**5, ours, 5)
                # The same 10^5 lines, formatted with a tab by the display format, aligned by column.
                lines = os.path.join(work, "lines.txt")
                with open(lines, "wb") as out:
                    subprocess.run([vantory, "export", "-q", "--format", "Plain Text", "--no-tags", "-o", "-",
                                    "--display-format", "[%artist% - ]%title%$tab()$tab()[%_length%]", lists[10**5]],
                                   stdout=out, check=True)
                with open(lines, "rb") as raw:
                    formatted = raw.read().replace(b"\r\n", b"\n")
                with open(lines, "wb") as out:
                    for line in formatted.splitlines():
                        head, _, tail = line.rpartition(b" ")
                        out.write(head.rstrip(b" ") + b"\t" + tail + b"\n")
                column_seconds = []
                for _ in range(3):
                    with open(lines, "rb") as source:
                        start = time.perf_counter()
                        subprocess.run(["column", "-t", "-s", "\t", "-R", "2"], stdin=source,
                                       stdout=subprocess.DEVNULL, check=True)
                        column_seconds.append(time.perf_counter() - start)
                print_row("Plain Text export, 10^5 entries / column -t -s TAB -R 2", small / min(column_seconds), 0.12,
                          f"{small:.3f} s / {min(column_seconds):.3f} s")
                print_row("peak memory, Plain Text export of 10^6 entries (MiB)", peak / 1024, 160, "")
        for name in ("Plain Text", "HTML"):
            small, _ = export(name, 10**4, os.path.join(work, "small.out"), 5)
            print_row(f"{name}: time per entry at 10^6 / at 10^4", (rows[name][0] / 10**6) / (small / 10**4), 1.3,
                      f"{rows[name][0] * 1e6 / 10**6:.2f} us / {small * 1e6 / 10**4:.2f} us")

        ours = os.path.join(work, "warned.txt")
        seconds, peak = run([vantory, "export", "--format", "Plain Text", "--no-tags", "-o", ours, lists[10**6]],
                            stderr=subprocess.DEVNULL)
        print_row("Plain Text, 10^6, each missing file warned: peak memory (MiB)", peak / 1024, None,
                  f"{seconds:.3f} s")

        folder = os.path.join(work, "tagged")
        paths = make_tagged_folder(folder, FOLDER_FILES)
        all_out = os.path.join(work, "folder-all.txt")
        one_out = os.path.join(work, "folder-one.txt")
        scan = [vantory, "export", "-q", "--format", "Plain Text", "-o", all_out, folder]
        one_core = ["taskset", "-c", "0", vantory, "export", "-q", "--format", "Plain Text", "-o", one_out, folder]
        goal = 0.3 if cores >= 8 else 0.6 if cores >= 2 else None
        cold_goal = 0.4 if cores >= 8 else None
        for label, before, row_goal in (("warm cache", None, goal),
                                        ("cold, pages dropped per file", lambda: drop_cached_pages(paths), cold_goal)):
            all_seconds, _ = best_of(3, scan, before)
            one_seconds, _ = best_of(3, one_core, before)
            same_bytes(all_out, one_out, f"the folder export on {cores} cores and on one")
            print_row(f"folder of {FOLDER_FILES} tagged files, {label}: {cores} cores / 1",
                      all_seconds / one_seconds, row_goal, f"{all_seconds:.3f} s / {one_seconds:.3f} s")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
