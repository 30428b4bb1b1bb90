#!/usr/bin/python3
"""End-to-end tests of the extras' formats through the built vantory command.

Round trips through every pair of playlist formats, the CSV and JSON read back by Python's
own modules, the XSPF checked by xmllint and read back by our reader, and the HTML5 page
parsed by html5lib and by Chromium's DOM. Arguments: the vantory command, then the folder of
this file. Standard library only, besides html5lib (python3-html5lib)."""
import csv
import io
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

COMMAND = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("VANTORY_COMMAND", "vantory")
HERE = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
GOLDEN = os.path.join(HERE, "golden")

PLAYLIST_FORMATS = {"m3u8": "M3U8", "pls": "PLS", "xspf": "XSPF"}
ALL_FORMATS = dict(PLAYLIST_FORMATS, csv="CSV", json="JSON", md="Markdown Table", html="HTML5 Page")

# What the player read, one entry per line: location, artist, title, whole seconds.
DUMP_FORMAT = "[%_location%]$char(31)[%artist%]$char(31)[%title%]$char(31)[%_length_seconds%]"


def run(*arguments, check=True):
    done = subprocess.run([COMMAND, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                          env=dict(os.environ, VANTORY_CHECK_REFERENCES="1"))
    # The playlists here name files that need not exist: the player warns of each, and that is all.
    # Lines end in "\n" only: splitlines() would also break a name at U+0085 or U+2028.
    said = [line for line in done.stderr.decode(errors="replace").split("\n")
            if line and not line.endswith(" not found; kept with the playlist's text")]
    if check and (done.returncode != 0 or said):
        raise AssertionError(f"vantory {' '.join(arguments)}: status {done.returncode}\n"
                             f"{done.stderr.decode(errors='replace')}")
    return done


def export(source, format_name, target):
    run("export", "--format", format_name, "-o", target, source)
    with open(target, "rb") as written:
        return written.read()


def dump(source):
    """The entries as the player reads them from `source`."""
    out = run("export", "--format", "Plain Text", "--display-format", DUMP_FORMAT, "-o", "-", source).stdout
    # Plain Text pads every line to the widest; no field here ends in a space.
    return [tuple(line.rstrip(" ").split("\x1f")) for line in out.decode("utf-8").split("\r\n") if line]


def hostile_playlist(folder):
    """An M3U8 playlist of titles, artists and locations that each format must escape, with
    the entries the player should read from it. Artists hold no " - ", which M3U and PLS
    cannot tell from the one between artist and title."""
    titles = [
        '<script>alert("x")</script>', "Tom & Jerry's \"Best\"", "100% pure, no; comma=yes",
        "[playlist]", "#EXTINF:1,fake", "File1=/etc/passwd", "]]> <!-- --> &amp; &#39;",
        "\\back\\slash\\", "pipe | pipe", "*star* _under_ `tick` ~strike~", "Side A - Side B",
        "שיר ישן", "أغنية", "🎵 music 𝄞", "e\u0301 combining", "line\u2028separator",
        "$if(%artist%,x) %title%", "x" * 2000, "NumberOfEntries=99",
    ]
    artists = ["AT&T", "\"Weird Al\"", "ac,dc", "<b>bold</b>", "חנן", "", "Björk", "50%"]
    names = ["a b.flac", "100%20.flac", "#hash.flac", "semi;colon=eq?.flac", "東京 [live].flac",
             "amp&amp.flac", "quote\"'.flac", "plus+tilde~.flac"]
    lines = ["#EXTM3U"]
    expected = []
    for index, title in enumerate(titles):
        artist = artists[index % len(artists)]
        if index % 5 == 3:
            location = f"http://example.org/stream?id={index}&name=a%20b#frag"
            seconds = -1
        else:
            location = os.path.join(folder, "music", names[index % len(names)].replace(".flac", f" {index}.flac"))
            seconds = 60 * index + 7
        text = f"{artist} - {title}" if artist else title
        lines += [f"#EXTINF:{seconds},{text}", location]
        expected.append((location, artist, title, str(seconds) if seconds > 0 else ""))
    path = os.path.join(folder, "hostile.m3u8")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    return path, expected


class extras_test(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vantory-extras-")
        self.example = os.path.join(self.folder, "playlist.m3u8")
        shutil.copy(os.path.join(EXAMPLES, "playlist.m3u8"), self.example)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)


class golden_outputs(extras_test):
    def test_every_format_writes_its_golden_file(self):
        for extension, name in ALL_FORMATS.items():
            with self.subTest(format=name):
                written = export(os.path.join(HERE, "streams.m3u8"), name, self.path("streams." + extension))
                with open(os.path.join(GOLDEN, "streams." + extension), "rb") as golden:
                    self.assertEqual(written.decode("utf-8"), golden.read().decode("utf-8"))


class round_trips(extras_test):
    def check_round_trips(self, source, expected=None):
        original = dump(source)
        if expected is not None:
            self.assertEqual(original, expected)
        # Every ordered pair, then back to where it started.
        for first, second in itertools.permutations(PLAYLIST_FORMATS, 2):
            with self.subTest(path=f"{first} -> {second} -> {first}"):
                at = source
                for step, extension in enumerate((first, second, first)):
                    target = self.path(f"trip-{first}-{second}-{step}.{extension}")
                    export(at, PLAYLIST_FORMATS[extension], target)
                    self.assertEqual(dump(target), original, f"after {extension} (step {step})")
                    at = target
        # One long chain through every pair in turn.
        at = source
        for step, extension in enumerate(["m3u8", "xspf", "pls", "m3u8", "pls", "xspf", "m3u8"]):
            target = self.path(f"chain-{step}.{extension}")
            export(at, PLAYLIST_FORMATS[extension], target)
            at = target
        self.assertEqual(dump(at), original)

    def test_the_example_playlist_survives_every_pair_of_formats(self):
        self.check_round_trips(self.example)

    def test_hostile_titles_and_locations_survive_every_pair_of_formats(self):
        source, expected = hostile_playlist(self.folder)
        self.check_round_trips(source, expected)


# Every field a converter may carry, and which of them each playlist format holds.
FIELD_NAMES = ["_location", "artist", "title", "album", "tracknumber", "comment", "grouping", "playlist title",
               "playlist creator", "_length_seconds_fp"]
HOLDS = {
    "m3u8": {"_location", "artist", "title", "album", "grouping", "playlist title", "_length_seconds_fp"},
    "xspf": {"_location", "artist", "title", "album", "tracknumber", "comment", "playlist title",
             "playlist creator", "_length_seconds_fp"},
    "pls": {"_location", "artist", "title", "_length_seconds_fp"},
}
WHOLE_SECONDS = {"m3u8", "pls"}


def field_dump(source):
    spec = "$char(31)".join(f"[%{name}%]" for name in FIELD_NAMES)
    out = run("export", "--no-tags", "--format", "Plain Text", "--display-format", spec, "-o", "-", source).stdout
    return [dict(zip(FIELD_NAMES, line.rstrip(" ").split("\x1f")))
            for line in out.decode("utf-8").split("\r\n") if line]


class every_field(extras_test):
    def test_fields_survive_each_format_that_holds_them(self):
        source = self.path("fields.xspf")
        with open(source, "w", encoding="utf-8") as out:
            out.write("""<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/"><title>Road &amp; Rail</title><creator>Compiler</creator>
<trackList>
<track><location>http://example.org/1</location><title>One</title><creator>Alpha</creator>
<annotation>A note, "quoted"</annotation><album>First Album</album><trackNum>7</trackNum><duration>61250</duration>
</track>
<track><location>music/two%20words.flac</location><title>Two</title><duration>500</duration></track>
<track><location>http://example.org/3</location><title>Three</title><creator>Gamma</creator><album>Third</album>
</track>
</trackList></playlist>""")
        grouped = self.path("grouped.m3u8")
        with open(grouped, "w", encoding="utf-8") as out:
            out.write("#EXTM3U\n#PLAYLIST:Grouped\n#EXTINF:5,Delta - Four\n#EXTALB:Fourth\n#EXTGRP:Folk\n"
                      "http://example.org/4\n")
        for start, chain in ((source, ["m3u8", "xspf", "pls", "m3u8", "xspf"]),
                             (source, ["xspf", "m3u8", "pls", "xspf"]),
                             (grouped, ["m3u8", "xspf", "m3u8", "pls", "m3u8"])):
            expected = field_dump(start)
            at = start
            for step, extension in enumerate(chain):
                with self.subTest(start=os.path.basename(start), step=step, format=extension):
                    target = self.path(f"fields-{step}.{extension}")
                    export(at, PLAYLIST_FORMATS[extension], target)
                    for entry in expected:
                        for name in FIELD_NAMES:
                            if name not in HOLDS[extension]:
                                entry[name] = ""
                        length = entry["_length_seconds_fp"]
                        if length and extension in WHOLE_SECONDS:
                            entry["_length_seconds_fp"] = f"{max(1, int(float(length))):d}.000"
                    at = target
                    self.assertEqual(field_dump(target), expected)


def fields_of(row):
    return {key: row[key] for key in ("artist", "title", "album", "track", "disc", "length", "seconds", "path")}


class spreadsheet_and_data(extras_test):
    def setUp(self):
        super().setUp()
        # XSPF gives albums and track numbers; the empty entry has a location only.
        self.source = self.path("tagged.xspf")
        with open(self.source, "w", encoding="utf-8") as out:
            out.write("""<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/"><trackList>
<track><location>http://example.org/1</location><title>One, "quoted"</title><creator>A &amp; B</creator>
<album>Album; with, commas</album><trackNum>07</trackNum><duration>3725500</duration></track>
<track><location>file:///music/two%20words.flac</location><title>line\u2028separator \\ back</title>
<trackNum>12</trackNum><duration>59000</duration></track>
<track><location>http://example.org/3</location></track>
</trackList></playlist>""")
        self.expected = [
            {"artist": "A & B", "title": 'One, "quoted"', "album": "Album; with, commas", "track": 7, "disc": None,
             "length": "1:02:05", "seconds": 3725, "path": "http://example.org/1"},
            {"artist": None, "title": "line\u2028separator \\ back", "album": None, "track": 12, "disc": None,
             "length": "0:00:59", "seconds": 59, "path": "/music/two words.flac"},
            {"artist": None, "title": None, "album": None, "track": None, "disc": None,
             "length": None, "seconds": None, "path": "http://example.org/3"},
        ]

    def test_json_reads_back_with_numbers_as_numbers_and_nulls(self):
        for source in (self.source, self.example, hostile_playlist(self.folder)[0]):
            data = json.loads(export(source, "JSON", self.path("out.json")).decode("utf-8"))
            self.assertEqual([entry["number"] for entry in data], list(range(1, len(data) + 1)))
            for entry in data:
                self.assertEqual(list(entry), ["number", "artist", "title", "album", "track", "disc", "length",
                                               "seconds", "path"])
        data = json.loads(export(self.source, "JSON", self.path("out.json")).decode("utf-8"))
        # Whole seconds: the player may give milliseconds where it has them.
        self.assertEqual([fields_of(entry) | {"seconds": entry["seconds"] and int(entry["seconds"])}
                          for entry in data], self.expected)
        empty = self.path("empty.m3u8")
        open(empty, "w").close()
        self.assertEqual(json.loads(export(empty, "JSON", self.path("empty.json"))), [])

    def test_csv_reads_back_as_the_json_does(self):
        for source in (self.source, self.example, hostile_playlist(self.folder)[0]):
            written = export(source, "CSV", self.path("out.csv"))
            self.assertTrue(written.endswith(b"\r\n"))
            rows = list(csv.DictReader(io.StringIO(written.decode("utf-8"), newline="")))
            data = json.loads(export(source, "JSON", self.path("out.json")).decode("utf-8"))
            self.assertEqual(len(rows), len(data))
            for row, entry in zip(rows, data):
                as_text = {key: "" if value is None else str(value) for key, value in entry.items()}
                self.assertEqual(row, as_text)

    def test_a_unit_separator_in_a_location_moves_no_field(self):
        # The byte that separates the fields travels in no field value, but a file name may
        # hold it: every other field stays in its column, and the path names the file exactly,
        # as a file: URL since it holds a control byte.
        playlist = self.path("separator.m3u8")
        with open(playlist, "w", encoding="utf-8", newline="\n") as out:
            out.write("#EXTM3U\n#EXTINF:10,Art - Tit\n" + self.path("a\x1fb.flac") + "\n")
        rows = list(csv.DictReader(io.StringIO(export(playlist, "CSV", self.path("out.csv")).decode("utf-8"),
                                               newline="")))
        data = json.loads(export(playlist, "JSON", self.path("out.json")).decode("utf-8"))
        for entry in (rows[0], data[0]):
            self.assertEqual((entry["artist"], entry["title"], entry["path"]),
                             ("Art", "Tit", "file://" + urllib.parse.quote(self.path("a\x1fb.flac"))))


# Every location as its bytes, one a line: the bytes that Plain Text would change escaped.
LOCATION_BYTES_FORMAT = ("$replace(%_location%,'%','%25',' ','%20',$char(9),'%09',$char(10),'%0A',"
                         "$char(13),'%0D',$char(3),'%03')")

# File names that each playlist format must write so that a reader gets the same file back.
AWKWARD_NAMES = [
    b"tab\there.flac", b"new\nline.flac", b"cr\rname.flac", b"lat\xe9in.flac", b"#hash.flac", b"100%20.flac",
    b"semi;colon=eq?.flac", b" lead.flac", b"trail .flac", b"ctl\x01\x1f\x03\x7f.flac", b"c1\xc2\x85.flac",
    "line\u2028sep.flac".encode(), b"live:2.flac", b"back\\slash.flac", "東京 [live].flac".encode(),
    b"evil\n#EXTINF:1,x\nhttp:evil.flac", b"File2=x.flac", b"\xed\xa0\x80 surrogate.flac",
]


class exact_locations(extras_test):
    """Every converter names exactly the files it was given, read back by our readers."""

    def setUp(self):
        super().setUp()
        self.music = os.path.join(os.fsencode(self.folder), b"music")
        self.files = []
        for folder in (self.music, os.path.join(self.music, b"sub\ndir")):
            os.makedirs(folder, exist_ok=True)
            for name in AWKWARD_NAMES:
                self.files.append(os.path.join(folder, name))
                with open(self.files[-1], "wb") as out:
                    out.write(b"x")
        # A file outside the output's folder keeps its absolute path.
        self.files.append(os.path.join(os.fsencode(self.folder), b"outside\x01.flac"))
        with open(self.files[-1], "wb") as out:
            out.write(b"x")

    def locations(self, playlist):
        done = subprocess.run([COMMAND, "export", "--no-tags", "-f", "Plain Text", "-d", LOCATION_BYTES_FORMAT,
                               "-o", "-", playlist], capture_output=True)
        self.assertEqual((done.returncode, done.stderr.decode(errors="replace")), (0, ""))
        return sorted(urllib.parse.unquote_to_bytes(line.rstrip(b" "))
                      for line in done.stdout.split(b"\r\n") if line)

    def test_every_converter_names_the_same_files(self):
        inputs = [self.music, self.files[-1]]
        for extension, name in PLAYLIST_FORMATS.items():
            for where, options in ((self.music, []), (self.music, ["--absolute-paths"]),
                                   (os.fsencode(self.folder), ["--relative-paths"])):
                with self.subTest(format=name, where=where, options=options):
                    target = os.path.join(where, b"list." + extension.encode())
                    done = subprocess.run([COMMAND, "export", "--no-tags", *options, "-o", target, *inputs],
                                          capture_output=True)
                    self.assertEqual((done.returncode, done.stderr.decode(errors="replace")), (0, ""))
                    self.assertEqual(self.locations(target), sorted(self.files))
                    with open(target, "rb") as written:
                        text = written.read()
                    # Relative where it may be, absolute where asked to be.
                    safe = os.path.join(self.music, b"100%20.flac")
                    absolute = safe in text or urllib.parse.quote_from_bytes(safe).encode() in text
                    self.assertEqual(absolute, options == ["--absolute-paths"])
                    os.remove(target)


class cue_tracks(extras_test):
    """A CUE sheet's tracks stay tracks: XSPF points into the file, M3U8 and PLS write the sheet
    once for each run of its tracks and say so once."""

    def setUp(self):
        super().setUp()
        import wave
        with wave.open(self.path("album.wav"), "wb") as audio:
            audio.setnchannels(1)
            audio.setsampwidth(1)
            audio.setframerate(8000)
            audio.writeframes(bytes([128]) * 8000 * 30)
        with open(self.path("album.cue"), "w", encoding="utf-8") as sheet:
            sheet.write('PERFORMER "Band"\nTITLE "Album"\nFILE "album.wav" WAVE\n'
                        '  TRACK 01 AUDIO\n    TITLE "One"\n    INDEX 01 00:00:00\n'
                        '  TRACK 02 AUDIO\n    TITLE "Two"\n    INDEX 01 00:10:00\n'
                        '  TRACK 03 AUDIO\n    TITLE "Three"\n    INDEX 01 00:20:37\n')
        self.source = self.path("mixed.m3u8")
        with open(self.source, "w", encoding="utf-8") as playlist:
            playlist.write("album.cue\n#EXTINF:5,Radio - Stream\nhttp://example.org/live\nalbum.cue\n")

    def tracks(self, playlist):
        spec = "[%_location%]$char(31)[%title%]$char(31)[%_length_seconds_fp%]$char(31)[%cue start%]"
        out = run("export", "-f", "Plain Text", "-d", spec, "-o", "-", playlist).stdout.decode()
        return [line.rstrip(" ").split("\x1f") for line in out.split("\r\n") if line]

    def test_tracks_survive_as_tracks(self):
        original = self.tracks(self.source)
        self.assertEqual([title for _, title, _, _ in original], ["One", "Two", "Three", "Stream", "One", "Two", "Three"])
        for extension, name in PLAYLIST_FORMATS.items():
            with self.subTest(format=name):
                target = self.path("out." + extension)
                done = run("export", "-f", name, "-o", target, self.source, check=False)
                self.assertEqual(done.returncode, 0)
                warnings = done.stderr.decode().splitlines()
                with open(target, encoding="utf-8") as written:
                    text = written.read()
                if extension == "xspf":
                    self.assertEqual(warnings, [])
                    self.assertEqual(xmllint("--noout", target).returncode, 0)
                    self.assertIn("<location>album.wav#t=10,20.493</location>", text)
                    self.assertEqual(self.tracks(target), original)
                else:
                    self.assertEqual(len(warnings), 1, warnings)
                    self.assertIn(f"{name} cannot point into a file: 6 CUE tracks are written as 2 entries", warnings[0])
                    self.assertEqual(text.count("album.cue"), 2)
                    self.assertNotIn("album.wav", text)
                    # Each run reads back as the sheet's tracks, with their starts.
                    self.assertEqual(self.tracks(target), original)


class chosen_columns(extras_test):
    """CSV, JSON and TSV write the columns of -d, named after the fields each uses."""

    def test_columns_come_from_the_display_format(self):
        music = os.path.join(self.folder, "music")
        os.makedirs(music)
        names = ["tab\there.flac", "new\nline.flac", "=formula,comma.flac", "plain.flac"]
        for name in names:
            open(os.path.join(music, name), "wb").close()
        spec = "%_filename%$tab()[%album artist%]$tab(2)%_filename%$tab()$if2(%title%,none)"
        keys = ["filename", "album artist", "column 3", "filename 4", "title"]
        rows = [[name[:-5].replace("\t", " ").replace("\n", " "), "", "", name[:-5].replace("\t", " ").replace(
            "\n", " "), "none"] for name in sorted(names, key=lambda n: n.lower())]
        done = run("export", "--no-tags", "-f", "CSV", "-d", spec, "-o", self.path("out.csv"), music)
        self.assertNotIn("not used", done.stderr.decode())
        with open(self.path("out.csv"), newline="", encoding="utf-8") as written:
            table = list(csv.reader(written))
        self.assertEqual(table[0], keys)
        self.assertEqual(sorted(table[1:]), sorted(rows))
        run("export", "--no-tags", "-f", "JSON", "-d", spec, "-o", self.path("out.json"), music)
        with open(self.path("out.json"), encoding="utf-8") as written:
            data = json.load(written)
        self.assertEqual(sorted([list(entry) for entry in data]), [keys] * len(names))
        self.assertEqual(sorted([[entry[key] or "" for key in keys] for entry in data]), sorted(rows))
        run("export", "--no-tags", "-f", "TSV", "-d", spec, "-o", self.path("out.tsv"), music)
        with open(self.path("out.tsv"), "rb") as written:
            lines = written.read().decode().split("\n")
        self.assertEqual(lines[-1], "")
        self.assertEqual(sorted(line.split("\t") for line in lines[:-1]), sorted(rows))
        # Without -d: the fixed columns, and TSV the playlist's own display format.
        run("export", "--no-tags", "-f", "CSV", "-o", self.path("fixed.csv"), music)
        with open(self.path("fixed.csv"), newline="", encoding="utf-8") as written:
            self.assertEqual(next(csv.reader(written))[:3], ["number", "artist", "title"])
        tsv = run("export", "--no-tags", "-f", "TSV", "-o", "-", music).stdout.decode()
        self.assertIn("plain\t\n", tsv)


def xmllint(*arguments):
    return subprocess.run(["xmllint", *arguments], capture_output=True)


class xspf_playlists(extras_test):
    def test_xmllint_and_our_reader_read_the_same_tracks(self):
        source, expected = hostile_playlist(self.folder)
        for playlist, entries in ((source, expected), (self.example, None)):
            target = self.path("out.xspf")
            export(playlist, "XSPF", target)
            checked = xmllint("--noout", target)
            self.assertEqual(checked.returncode, 0, checked.stderr.decode())
            counted = xmllint("--xpath", "count(//*[local-name()='track'])", target)
            self.assertEqual(int(float(counted.stdout)), len(dump(playlist)))
            locations = xmllint("--xpath", "//*[local-name()='location']/text()", target).stdout.decode()
            self.assertNotIn(" ", locations.replace("\n", ""), "locations are percent-encoded URIs")
            self.assertEqual(dump(target), dump(playlist) if entries is None else entries)


class html5_page(extras_test):
    def page_of(self, source):
        target = self.path("page.html")
        export(source, "HTML5 Page", target)
        return target

    def test_the_page_is_valid_html5_with_isolated_cells(self):
        import html5lib
        source, expected = hostile_playlist(self.folder)
        for playlist, rows in ((source, len(expected)), (self.example, 6), (os.path.join(HERE, "streams.m3u8"), 9)):
            with open(self.page_of(playlist), "rb") as page:
                parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
                document = parser.parse(page.read())  # raises on any parse error
            self.assertEqual(document.findall(".//script"), [])
            self.assertEqual(document.findall(".//link"), [])
            self.assertIn("@media print", document.find(".//style").text)
            body_rows = document.findall(".//tbody/tr")
            self.assertEqual(len(body_rows), rows)
            for row in body_rows:
                cells = row.findall("td")
                self.assertEqual(len(cells), 5)
                self.assertTrue(all(cell.get("dir") == "auto" for cell in cells))
        # The hostile titles come back as text, in order.
        titles = [row.findall("td")[1].text or "" for row in document.findall(".//tbody/tr")]
        self.assertEqual(titles, ["Rock & Roll <Live>", 'Déjà vu "Remix", part 2', "Late Night Stream",
                                  "Side A - Side B | 100% \\ back", "ערב טוב",
                                  "Æther 東京 *bold* _it_ `code` [link](x)", "'quotes' <script>alert(1)</script>",
                                  'Line\u2028Sep\u2029Para, "quoted" ~~gone~~ \\\\ \\" end', "+1 @me -2 'q'"])

    def test_controls_and_noncharacters_never_reach_the_page(self):
        # A strict HTML5 parser refuses the C0 and C1 controls, DEL and the noncharacters
        # ("invalid codepoint"), in tags and in file names alike.
        import html5lib
        playlist = self.path("controls.m3u8")
        names = ["a\x7fb", "c\u0085d", "e\ufdd0f"]
        with open(playlist, "w", encoding="utf-8", newline="\n") as out:
            out.write("#EXTM3U\n#EXTALB:Al\u009fbum\u0080\n#EXTINF:10,Ar\x7ftist - Ti\x01t\u0090le\U0001fffe\n"
                      "http://example.org/1\n" + "".join(self.path(name + ".flac") + "\n" for name in names))
        with open(self.page_of(playlist), "rb") as page:
            document = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(page.read())
        cells = [[cell.text or "" for cell in row.findall("td")] for row in document.findall(".//tbody/tr")]
        self.assertEqual([row[1:4] for row in cells], [["Ti t le\ufffd", "Ar tist", "Al bum "], ["a b", "", ""],
                                                      ["c d", "", ""], ["e\ufffdf", "", ""]])

    def test_chromium_builds_the_same_table(self):
        chromium = shutil.which("chromium")
        self.assertIsNotNone(chromium, "chromium is needed (scripts/install-dependencies --tests)")
        source, expected = hostile_playlist(self.folder)
        dom = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                              "file://" + self.page_of(source)], capture_output=True, timeout=120)
        self.assertEqual(dom.returncode, 0, dom.stderr.decode(errors="replace"))
        import html5lib
        document = html5lib.parse(dom.stdout, namespaceHTMLElements=False)
        rows = document.findall(".//tbody/tr")
        self.assertEqual([row.findall("td")[1].text for row in rows], [title for _, _, title, _ in expected])
        self.assertEqual([row.findall("td")[2].text or "" for row in rows], [artist for _, artist, _, _ in expected])
        self.assertEqual(document.findall(".//body//script"), [])

    def test_statistics_read_as_people_say_them(self):
        cases = [
            ([], "0 tracks"),
            ([245], "1 track, 4:05"),
            ([245, 187], "2 tracks, 7:12 · average 3:36"),
            ([245, -1], "2 tracks, 4:05 · 1 track of unknown length"),
            ([3000, 600, -1, -1], "4 tracks, 1:00:00 · average 30:00 · 2 tracks of unknown length"),
            ([-1, -1, -1], "3 tracks, length unknown"),
        ]
        import html5lib
        for lengths, summary in cases:
            with self.subTest(lengths=lengths):
                playlist = self.path("lengths.m3u8")
                with open(playlist, "w", encoding="utf-8") as out:
                    out.write("#EXTM3U\n" + "".join(f"#EXTINF:{seconds},Track {index}\nhttp://example.org/{index}\n"
                                                    for index, seconds in enumerate(lengths)))
                with open(self.page_of(playlist), "rb") as page:
                    document = html5lib.parse(page.read(), namespaceHTMLElements=False)
                foot = document.find(".//tfoot/tr/td")
                self.assertEqual("".join(foot.itertext()), summary)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
