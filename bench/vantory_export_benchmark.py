#!/usr/bin/env python3
"""Times the whole `vantory export` command and prints every goal as a ratio measured in this run,
the goal beside it.

The yardstick is `vantory_export_floor` (bench/export_floor.cpp): one thread that maps the
playlist, passes over it twice (the widths or the statistics, then the bytes), writes through one
1 MiB buffer and, as the command does, syncs the new file and renames it over the target. Its
output and the command's are compared byte for byte before any time counts. Rows:

  - Plain Text, 10^6 stream entries, the default run (warnings on) / the floor
  - HTML, the same / the floor
  - Plain Text, 10^5 / `column -t -s TAB -R 2` aligning the already formatted lines
  - Plain Text, 10^6, on 2 cores (`taskset -c 0,1`) / the floor on one
  - 10^6 entries naming missing files, each warned about (standard error to a file) / the same
    with -q: time, and peak memory
  - a folder of 10,000 tagged FLAC files, warm cache, every thread / --jobs 1, and / --jobs 4:
    the worst of five paired runs, since the goal holds for every run
  - that folder on one thread / metaflac reading the same tags and stream information
  - peak memory at 10^7 entries, Plain Text and HTML / the floor's peak

Usage: bench/vantory_export_benchmark.py [--rows GROUP[,GROUP...]] [BIN]
  BIN     the folder with `vantory` and `vantory_export_floor`; default build/bench/bin
  --rows  only these groups of rows, in the order above: export (the first two), column,
          two-cores, warnings (time and memory), folder (the three folder rows), memory (10^7)
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

FOLDER_FILES = 10_000
ROW_GROUPS = ("export", "column", "two-cores", "warnings", "folder", "memory")


def make_playlist(path, count, streams):
    """An M3U8 playlist of `count` entries with #EXTINF lines: stream URLs, or local files in
    100 folders beside it that do not exist."""
    with open(path, "w", encoding="utf-8") as out:
        out.write("#EXTM3U\n")
        for i in range(count):
            seconds = 60 + (i * 37) % 540
            out.write(f"#EXTINF:{seconds},Artist {i % 997} - Title number {i} & more <live>\n")
            out.write(f"http://radio{i % 100}.example/stream/{i}\n" if streams else f"music/{i % 100}/track {i}.flac\n")


def run(command, stderr=subprocess.DEVNULL):
    """Answers (seconds, peak resident kilobytes) of one run of `command`."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(command)}")
    return elapsed, usage.ru_maxrss


def best_of(runs, command, stderr=subprocess.DEVNULL):
    """The shortest time and the highest peak memory of `runs` runs."""
    results = [run(command, stderr) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def same_bytes(first, second, what):
    if subprocess.run(["cmp", "-s", first, second]).returncode != 0:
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


def print_row(what, ratio, goal, detail):
    verdict = "ok" if ratio <= goal else "MISSED"
    print(f"{what:<74}{ratio:>8.3f}  {'<= ' + format(goal, 'g'):<8}{verdict:<8}{detail}", flush=True)


def measure_folder(vantory, work, export, ours):
    """The three folder rows. Each pair of runs exports the same warm folder on every thread and
    on fewer, one right after the other, and the pair's ratio counts: the worst of five pairs is
    shown, since the goal holds for every run. The exports go to memory (/dev/shm) when there is
    such a file system, so that the time a disk shared with other work takes to sync a file,
    which is not what these rows measure, does not decide a pair."""
    folder = os.path.join(work, "tagged")
    paths = make_tagged_folder(folder, FOLDER_FILES)
    memory = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    out_folder = tempfile.mkdtemp(prefix="vantory-bench-", dir=memory) if memory else work
    try:
        target = os.path.join(out_folder, "folder.txt")
        reference_out = os.path.join(out_folder, "folder-fewer.txt")
        all_threads = export("text", folder, target=target)
        run(all_threads)  # warm: every file read once
        run(all_threads)
        for jobs, goal in (("1", 0.15), ("4", 1.05)):
            ratios = []
            for _ in range(5):
                seconds, _ = run(all_threads)
                shutil.copyfile(target, reference_out)
                fewer, _ = run(export("text", folder, "--jobs", jobs, target=target))
                same_bytes(target, reference_out, f"the folder export on every thread and on {jobs}")
                ratios.append((seconds / fewer, seconds, fewer))
            worst = max(ratios)
            spread = f" (pairs {min(ratios)[0]:.3f}-{worst[0]:.3f})"
            print_row(f"folder of {FOLDER_FILES} tagged FLACs, warm, every thread / --jobs {jobs} (worst of 5)",
                      worst[0], goal, f"{worst[1]:.3f} s / {worst[2]:.3f} s{spread}")
        one_thread, _ = best_of(3, export("text", folder, "--jobs", "1", target=target))
        metaflac_seconds = []
        for _ in range(3):
            start = time.perf_counter()
            for at in range(0, len(paths), 1000):
                subprocess.run(["metaflac", "--show-sample-rate", "--show-total-samples", "--export-tags-to=-",
                                *paths[at:at + 1000]], stdout=subprocess.DEVNULL, check=True)
            metaflac_seconds.append(time.perf_counter() - start)
        print_row("the folder on one thread / metaflac reading the same tags", one_thread / min(metaflac_seconds), 2.0,
                  f"{one_thread:.3f} s / {min(metaflac_seconds):.3f} s")
    finally:
        if memory:
            shutil.rmtree(out_folder, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="Times the whole `vantory export` command against its goals.")
    parser.add_argument("bin", nargs="?", default="build/bench/bin",
                        help="the folder with vantory and vantory_export_floor")
    parser.add_argument("--rows", default=",".join(ROW_GROUPS),
                        help="groups of rows to measure, comma-separated: " + ", ".join(ROW_GROUPS))
    arguments = parser.parse_args()
    groups = [group.strip() for group in arguments.rows.split(",") if group.strip()]
    unknown = [group for group in groups if group not in ROW_GROUPS]
    if unknown or not groups:
        parser.error(f"unknown --rows {', '.join(unknown) or '(none)'}; known: {', '.join(ROW_GROUPS)}")
    bin_folder = arguments.bin
    vantory = os.path.join(bin_folder, "vantory")
    floor = os.path.join(bin_folder, "vantory_export_floor")
    cores = len(os.sched_getaffinity(0))
    work = tempfile.mkdtemp(prefix="vantory-bench-")
    try:
        ours = {"text": os.path.join(work, "ours.txt"), "html": os.path.join(work, "ours.html")}
        theirs = {"text": os.path.join(work, "floor.txt"), "html": os.path.join(work, "floor.html")}
        names = {"text": "Plain Text", "html": "HTML"}
        streams = {}

        def stream_playlist(size):
            if size not in streams:
                streams[size] = os.path.join(work, f"streams-{size}.m3u8")
                make_playlist(streams[size], size, streams=True)
            return streams[size]

        def export(kind, playlist, *options, prefix=(), target=None):
            return [*prefix, vantory, "export", *options, "--format", names[kind], "-o", target or ours[kind], playlist]

        print(f"{'row':<74}{'ratio':>8}  {'goal':<8}{'verdict':<8}measured ({cores} cores)", flush=True)
        if "export" in groups:
            for kind, goal in (("text", 1.5), ("html", 1.8)):
                seconds, _ = best_of(3, export(kind, stream_playlist(10**6)))
                floor_seconds, _ = best_of(3, [floor, kind, stream_playlist(10**6), theirs[kind]])
                same_bytes(ours[kind], theirs[kind], f"{names[kind]} export of 10^6 entries and the floor")
                print_row(f"{names[kind]}, 10^6 stream entries, default run / floor", seconds / floor_seconds, goal,
                          f"{seconds:.3f} s / {floor_seconds:.3f} s")

        if "column" in groups:
            small, _ = best_of(5, export("text", stream_playlist(10**5)))
            # The same 10^5 lines, formatted by the display format, made into "name TAB length" lines
            # for column to align.
            lines = os.path.join(work, "lines.txt")
            formatted = subprocess.run([vantory, "export", "-q", "--format", "Plain Text", "-o", "-", "--display-format",
                                        "[%artist% - ]%title%$tab()$tab()[%_length%]", stream_playlist(10**5)],
                                       stdout=subprocess.PIPE, check=True).stdout
            with open(lines, "wb") as out:
                for line in formatted.replace(b"\r\n", b"\n").splitlines():
                    head, _, tail = line.rpartition(b" ")
                    out.write(head.rstrip(b" ") + b"\t" + tail + b"\n")
            column_seconds = []
            for _ in range(3):
                with open(lines, "rb") as source:
                    start = time.perf_counter()
                    subprocess.run(["column", "-t", "-s", "\t", "-R", "2"], stdin=source, stdout=subprocess.DEVNULL,
                                   check=True)
                    column_seconds.append(time.perf_counter() - start)
            print_row("Plain Text, 10^5 / column -t -s TAB -R 2 on the formatted lines", small / min(column_seconds),
                      0.12, f"{small:.3f} s / {min(column_seconds):.3f} s")

        if "two-cores" in groups and cores >= 2:
            two, _ = best_of(3, export("text", stream_playlist(10**6), prefix=("taskset", "-c", "0,1")))
            one_floor, _ = best_of(3, ["taskset", "-c", "0", floor, "text", stream_playlist(10**6), theirs["text"]])
            print_row("Plain Text, 10^6 on 2 cores / floor on one", two / one_floor, 2.5,
                      f"{two:.3f} s / {one_floor:.3f} s")

        if "warnings" in groups:
            missing = os.path.join(work, "missing-1000000.m3u8")
            make_playlist(missing, 10**6, streams=False)
            warnings = os.path.join(work, "warnings.txt")
            with open(warnings, "wb") as said:
                warned, warned_peak = best_of(3, export("text", missing), stderr=said)
            quiet, quiet_peak = best_of(3, export("text", missing, "-q"))
            print_row("10^6 missing files, warnings to a file / -q: time", warned / quiet, 1.3,
                      f"{warned:.3f} s / {quiet:.3f} s")
            print_row("10^6 missing files, warnings to a file / -q: peak memory", warned_peak / quiet_peak, 1.1,
                      f"{warned_peak / 1024:.0f} MiB / {quiet_peak / 1024:.0f} MiB")
            os.remove(missing)
            os.remove(warnings)

        if "folder" in groups:
            measure_folder(vantory, work, export, ours)
        for path in streams.values():
            os.remove(path)

        if "memory" in groups:
            large = os.path.join(work, "streams-10000000.m3u8")
            make_playlist(large, 10**7, streams=True)
            for kind, goal in (("text", 1.2), ("html", 1.5)):
                _, peak = run(export(kind, large))
                _, floor_peak = run([floor, kind, large, theirs[kind]])
                same_bytes(ours[kind], theirs[kind], f"{names[kind]} export of 10^7 entries and the floor")
                print_row(f"peak memory, {names[kind]} at 10^7 entries / the floor's", peak / floor_peak, goal,
                          f"{peak / 1024:.0f} MiB / {floor_peak / 1024:.0f} MiB")
                os.remove(ours[kind])
                os.remove(theirs[kind])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
