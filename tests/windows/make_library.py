"""Makes a small music library in a folder, for the runs that must read the same on Linux and
under wine: an XSPF playlist, a folder with non-ASCII names holding a tagged FLAC, a tagged MP3
and an untagged WAV, and a CUE sheet over one FLAC file.

Usage: make_library.py FOLDER   (sox and metaflac must be on the path)

The MP3 is written byte by byte (an ID3v2.4 tag and silent MPEG-1 Layer III frames): Debian's
sox writes no MP3, and TagLib needs only the tag and the frame headers.
"""
import os
import subprocess
import sys

FOLDER_NAME = "Ærø 東京"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def silent_audio(path, seconds, tags=()):
    run("sox", "-n", "-r", "8000", "-c", "1", path, "trim", "0", str(seconds))
    if path.endswith(".flac"):
        # sox leaves a comment tag of its own; --remove-all-tags drops it.
        run("metaflac", "--remove-all-tags", *("--set-tag=" + tag for tag in tags), path)


def id3v2_frame(name, text):
    body = b"\x03" + text.encode("utf-8")  # encoding 3: UTF-8
    return name.encode("ascii") + len(body).to_bytes(4, "big") + b"\x00\x00" + body


def synchsafe(size):
    return bytes((size >> shift) & 0x7F for shift in (21, 14, 7, 0))


def write_mp3(path, tags, frames):
    # Version 2.4 holds UTF-8 text; frame sizes stay below 128 so that plain and synchsafe agree.
    body = b"".join(id3v2_frame(name, text) for name, text in tags)
    tag = b"ID3\x04\x00\x00" + synchsafe(len(body)) + body
    # 128 kbit/s, 44.1 kHz, no padding: 144 * 128000 / 44100 = 417 bytes a frame.
    frame = b"\xff\xfb\x90\x00" + bytes(417 - 4)
    with open(path, "wb") as out:
        out.write(tag + frame * frames)


def main():
    root = sys.argv[1]
    folder = os.path.join(root, "music", FOLDER_NAME)
    os.makedirs(os.path.join(folder, "Ünïcode"), exist_ok=True)
    silent_audio(os.path.join(folder, "01 first.flac"), 61.25,
                 ["ARTIST=Alpha", "TITLE=First", "ALBUM=Æon", "TRACKNUMBER=1/3", "DATE=1999"])
    write_mp3(os.path.join(folder, "02 second.mp3"),
              [("TPE1", "Beta Ørsted"), ("TIT2", "Second «Song»"), ("TALB", "Æon"), ("TRCK", "2/3")], 230)
    silent_audio(os.path.join(folder, "Ünïcode", "Çà et là.wav"), 2)

    silent_audio(os.path.join(root, "album.flac"), 10, ["ARTIST=Gamma", "ALBUM=Live"])
    with open(os.path.join(root, "album.cue"), "w", encoding="utf-8", newline="\n") as cue:
        cue.write('PERFORMER "Gamma"\nTITLE "Live"\nFILE "album.flac" WAVE\n'
                  '  TRACK 01 AUDIO\n    TITLE "Opening"\n    INDEX 01 00:00:00\n'
                  '  TRACK 02 AUDIO\n    TITLE "Encore & more"\n    PERFORMER "Gamma & Delta"\n'
                  '    INDEX 01 00:04:30\n')

    with open(os.path.join(root, "list.xspf"), "w", encoding="utf-8", newline="\n") as xspf:
        xspf.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                   '<playlist version="1" xmlns="http://xspf.org/ns/0/">\n<trackList>\n'
                   '<track><location>music/%C3%86r%C3%B8%20%E6%9D%B1%E4%BA%AC/01%20first.flac</location></track>\n'
                   '<track><location>http://radio.example/late</location><title>Late &amp; Live</title>'
                   '<creator>Radio Nowhere</creator></track>\n'
                   '<track><location>album.flac</location><title>Whole album</title><duration>10000</duration></track>\n'
                   '</trackList>\n</playlist>\n')


if __name__ == "__main__":
    main()
