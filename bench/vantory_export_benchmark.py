#!/usr/bin/env python3
"""Times `vantory export` on generated M3U8 playlists of 10^3 to 10^6 entries.

Prints, for HTML and plain text, the time per entry and the peak memory at each size, the
ratio of the time per entry at 10^6 to that at 10^4 (goal: at most 1.3), and the ratio of a
plain-text export of 10^5 entries to `column -t -s TAB -R 2` aligning the same lines already
formatted (goal: at most 0.2). Everything is measured in this one run, on this machine.

Usage: bench/vantory_export_benchmark.py [path/to/vantory]  (default: build/linux/bin/vantory)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SIZES = [10**3, 10**4, 10**5, 10**6]


def make_playlist(path, count):
    with open(path, "w", encoding="utf-8") as out:
        out.write("#EXTM3U\n")
        for i in range(count):
            seconds = 60 + (i * 37) % 540
            out.write(f"#EXTINF:{seconds},Artist {i % 997} - Title number {i} & more <live>\n")
            out.write(f"music/{i % 100}/track {i}.flac\n")


def run(command, stdout=subprocess.DEVNULL):
    """Answers (seconds, peak resident kilobytes) of one run of `command`."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(command)}: {process.stderr.read().decode(errors='replace')}")
    return elapsed, usage.ru_maxrss


def best_of(runs, command, stdout=subprocess.DEVNULL):
    results = [run(command, stdout) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    vantory = sys.argv[1] if len(sys.argv) > 1 else "build/linux/bin/vantory"
    work = tempfile.mkdtemp(prefix="vantory-bench-")
    try:
        per_entry = {}
        print(f"{'format':<12}{'entries':>10}{'seconds':>10}{'us/entry':>10}{'peak MiB':>10}")
        for size in SIZES:
            playlist = os.path.join(work, f"list-{size}.m3u8")
            make_playlist(playlist, size)
            runs = 3 if size < 10**6 else 1
            for name, output in (("HTML", "out.html"), ("Plain Text", "out.txt")):
                seconds, peak = best_of(runs, [vantory, "export", "--format", name, "--no-tags", "-o",
                                               os.path.join(work, output), playlist])
                per_entry[(name, size)] = seconds / size
                print(f"{name:<12}{size:>10}{seconds:>10.3f}{seconds / size * 1e6:>10.2f}{peak / 1024:>10.1f}")
        print()
        for name in ("HTML", "Plain Text"):
            ratio = per_entry[(name, 10**6)] / per_entry[(name, 10**4)]
            verdict = "ok" if ratio <= 1.3 else "MISSED"
            print(f"{name}: time per entry at 10^6 / at 10^4 = {ratio:.2f} (goal <= 1.3: {verdict})")

        # The same 10^5 lines, formatted with tabs by the display format, aligned by column.
        playlist = os.path.join(work, f"list-{10**5}.m3u8")
        lines = os.path.join(work, "lines.txt")
        with open(lines, "wb") as out:
            subprocess.run([vantory, "export", "--format", "Plain Text", "--no-tags", "-o", "-",
                            "--display-format", "[%artist% - ]%title%$tab()$tab()[%_length%]", playlist],
                           stdout=out, check=True)
        with open(lines, "rb") as raw:
            tabbed = raw.read().replace(b"\r\n", b"\n")
        # Keep only the tab-separated form: artist - title, tab, length.
        with open(lines, "wb") as out:
            for line in tabbed.splitlines():
                head, _, tail = line.rpartition(b" ")
                out.write(head.rstrip(b" ") + b"\t" + tail + b"\n")
        with open(lines, "rb") as source:
            start = time.perf_counter()
            subprocess.run(["column", "-t", "-s", "\t", "-R", "2"], stdin=source, stdout=subprocess.DEVNULL, check=True)
            column_seconds = time.perf_counter() - start
        export_seconds, _ = best_of(3, [vantory, "export", "--format", "Plain Text", "--no-tags", "-o",
                                        os.path.join(work, "out.txt"), playlist])
        ratio = export_seconds / column_seconds
        verdict = "ok" if ratio <= 0.2 else "MISSED"
        print(f"Plain Text export of 10^5 entries / column -t -R 2 on the same lines = {ratio:.3f} "
              f"({export_seconds:.3f} s / {column_seconds:.3f} s; goal <= 0.2: {verdict})")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
