"""The browser test's own checks: its PNG reader and its comparisons must
catch what they are there to catch, with no browser involved."""

import os
import struct
import sys
import unittest
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from compare import compare_shots, compare_text, compare_traces, mean_differences  # noqa: E402
from png import PngError, read_png  # noqa: E402


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def predictor(kind, left, up, corner):
    if kind == 1:
        return left
    if kind == 2:
        return up
    if kind == 3:
        return (left + up) // 2
    if kind == 4:
        p = left + up - corner
        pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
        return left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
    return 0


def encode(width, height, pixels, filters, colour=6, depth=8, interlace=0):
    """A PNG of `pixels` (rows of bytes) with row y filtered by filters[y]."""
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    raw = bytearray()
    prev = bytes(stride)
    for y in range(height):
        row = pixels[y * stride : (y + 1) * stride]
        kind = filters[y % len(filters)]
        raw.append(kind)
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            corner = prev[i - bpp] if i >= bpp else 0
            raw.append((row[i] - predictor(kind, left, prev[i], corner)) & 0xFF)
        prev = row
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


# A 3 x 4 RGBA picture whose neighbours differ by large steps, so each
# filter's sums wrap past 255 somewhere.
PIXELS = bytes((x * 97 + y * 61 + c * 33 + (x * y * 29)) % 256 for y in range(4) for x in range(3) for c in range(4))


class PngReaderTest(unittest.TestCase):
    def test_every_filter_reads_back_the_pixels(self):
        cases = {"none": [0], "sub": [1], "up": [2], "average": [3], "paeth": [4], "mixed": [4, 3, 2, 1]}
        for name, filters in cases.items():
            with self.subTest(name):
                self.assertEqual(read_png(encode(3, 4, PIXELS, filters)), (3, 4, PIXELS))
        # Paeth's tie: the pixel above and the one above-left equally near
        # the estimate (left 0, above 30, above-left 10): above wins.
        tie = bytes([10] * 4 + [30] * 4 + [0] * 4 + [77] * 4)
        self.assertEqual(read_png(encode(2, 2, tie, [4])), (2, 2, tie))

    def test_rgb_gets_opaque_alpha(self):
        rgb = bytes(v for i, v in enumerate(PIXELS) if i % 4 != 3)
        _, _, rgba = read_png(encode(3, 4, rgb, [4, 1], colour=2))
        self.assertEqual(rgba[3::4], b"\xff" * 12)
        self.assertEqual(bytes(v for i, v in enumerate(rgba) if i % 4 != 3), rgb)

    def test_what_it_cannot_read_is_an_error(self):
        good = encode(3, 4, PIXELS, [0])
        cases = {
            "not a png": b"GIF89a" + good[6:],
            "16-bit": encode(3, 4, PIXELS, [0], depth=16),
            "interlaced": encode(3, 4, PIXELS, [0], interlace=1),
            "palette": encode(3, 4, PIXELS, [0], colour=3),
            "cut short": good[:40],
            "too few rows": good[:33] + chunk(b"IDAT", zlib.compress(b"\x00" * 13 * 2)) + chunk(b"IEND", b""),
            "not deflated": good[:33] + chunk(b"IDAT", b"\x00" * 60) + chunk(b"IEND", b""),
            "unknown filter": encode(3, 4, PIXELS, [5]),
        }
        for name, data in cases.items():
            with self.subTest(name), self.assertRaises(PngError):
                read_png(data)


def shifted(pixels, by, channel=None):
    return bytes(min(255, v + by) if channel is None or i % 4 == channel else v for i, v in enumerate(pixels))


class ShotComparisonTest(unittest.TestCase):
    def test_mean_difference_is_per_channel(self):
        a = bytes([10, 20, 30, 40] * 4)
        b = bytes([14, 20, 22, 40] * 2 + [10, 20, 30, 40] * 2)
        self.assertEqual(mean_differences(a, b), [2.0, 0.0, 4.0, 0.0])

    def test_limit_holds_per_channel(self):
        dark = bytes(100 for _ in range(48))  # far from 255, so shifts do not clip
        native = {"a.png": encode(3, 4, dark, [2])}
        cases = [("equal", dark, True), ("every channel 3 off", shifted(dark, 3), True),
                 ("green 4 off", shifted(dark, 4, channel=1), False), ("alpha 9 off", shifted(dark, 9, channel=3), False)]
        for name, web_pixels, passes in cases:
            with self.subTest(name):
                problems, worst = compare_shots(native, {"a.png": encode(3, 4, web_pixels, [1])})
                self.assertEqual(problems == [], passes, problems)
                if not passes:
                    self.assertIn("a.png", problems[0])
                    self.assertIn("more than 3 levels", problems[0])

    def test_a_wrong_frame_fails_and_names_the_shot(self):
        problems, _ = compare_shots({"02-main.png": encode(3, 4, PIXELS, [0])},
                                    {"02-main.png": encode(3, 4, bytes(255 - v for v in PIXELS), [0])})
        self.assertEqual(len(problems), 1)
        self.assertTrue(problems[0].startswith("02-main.png: mean difference"), problems[0])

    def test_sizes_and_missing_shots(self):
        small = encode(3, 4, PIXELS, [0])
        wide = encode(4, 3, PIXELS, [0])
        problems, _ = compare_shots({"a.png": small, "b.png": small, "bad.png": small},
                                    {"a.png": wide, "c.png": small, "bad.png": b"junk"})
        text = "\n".join(problems)
        self.assertIn("a.png: the browser's screenshot is 4 x 3, the native one 3 x 4", text)
        self.assertIn("b.png: taken natively, missing in the browser", text)
        self.assertIn("c.png: taken in the browser, not natively", text)
        self.assertIn("bad.png: the browser's screenshot cannot be read", text)
        self.assertEqual(len(problems), 4)


NATIVE = ['{"t":0.000,"kind":"scene","name":"Loading"}',
          '{"t":1.500,"kind":"store.set","key":"AdScale","type":"float","value":1}',
          '{"t":2.000,"kind":"sound.effect","file":"tap.mp3"}']


class TraceComparisonTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("same records, other spelling", ['{"kind":"scene","t":0,"name":"Loading"}',
                                              '{"t":1.5,"kind":"store.set","key":"AdScale","type":"float","value":1.0}',
                                              NATIVE[2]], None),
            ("a value differs", [NATIVE[0], NATIVE[1].replace('"value":1', '"value":2'), NATIVE[2]],
             "trace line 2 differs: native " + NATIVE[1]),
            ("a time differs", [NATIVE[0], NATIVE[1], NATIVE[2].replace("2.000", "2.017")], "trace line 3 differs"),
            ("two lines swapped", [NATIVE[0], NATIVE[2], NATIVE[1]], "trace line 2 differs"),
            ("browser stops early", NATIVE[:1], "stops after 1 lines; native line 2 is " + NATIVE[1]),
            ("browser goes on", NATIVE + ['{"t":3,"kind":"scene","name":"Main"}'], "goes on after the native one's 3"),
            ("not json", [NATIVE[0], "garbage", NATIVE[2]], "trace line 2 differs"),
        ]
        for name, web, expected in cases:
            with self.subTest(name):
                got = compare_traces(NATIVE, web)
                if expected is None:
                    self.assertIsNone(got)
                else:
                    self.assertIsNotNone(got)
                    self.assertIn(expected, got)

    def test_saved_text(self):
        native = '<settings>\n  <bool key="a">true</bool>\n</settings>\n'
        self.assertIsNone(compare_text("settings", native, native))
        self.assertIn("missing", compare_text("settings", native, None))
        self.assertIn("line 2 differs", compare_text("settings", native, native.replace("true", "false")))
        self.assertIn("native has 3 lines, the browser 2", compare_text("settings", native, native.split("\n", 2)[0]
                                                                          + "\n" + native.split("\n")[1]))


if __name__ == "__main__":
    unittest.main()
