"""A small PNG reader for comparing screenshots: 8-bit RGB or RGBA, not
interlaced, any of the five row filters. Pixels come back as RGBA bytes."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _add_bytes(x, y):
    """Byte-wise (x + y) mod 256 of two equally long byte strings, done on
    whole rows at once as wide integers: each byte's top bit is added apart
    so no carry crosses into the next byte."""
    n = len(x)
    low, high = int.from_bytes(b"\x7f" * n, "little"), int.from_bytes(b"\x80" * n, "little")
    a, b = int.from_bytes(x, "little"), int.from_bytes(y, "little")
    return (((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(n, "little")


def _unfilter(kind, row, prev, bpp):
    """One row undone from its filter; `prev` is the row above (zeros for the
    first row)."""
    if kind == 0:
        return row
    if kind == 2:
        return _add_bytes(row, prev)
    out = bytearray(row)
    n = len(out)
    if kind == 1:
        for i in range(bpp, n):
            out[i] = (out[i] + out[i - bpp]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            corner = prev[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + _paeth(left, prev[i], corner)) & 0xFF
    else:
        raise PngError("unknown row filter %d" % kind)
    return bytes(out)


def read_png(data):
    """(width, height, RGBA bytes) of a PNG file's bytes; PngError when it is
    not a PNG this reader knows."""
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG file")
    pos, header, idat = len(SIGNATURE), None, []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if len(body) != length:
            raise PngError("chunk %r cut short" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None or not idat:
        raise PngError("no IHDR or IDAT chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise PngError("only 8-bit RGB or RGBA without interlacing is read (bit depth %d, colour type %d)" % (depth, colour))
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError("image data does not inflate: %s" % e)
    if len(raw) < height * (stride + 1):
        raise PngError("image data holds %d bytes, %d needed" % (len(raw), height * (stride + 1)))
    rows, prev = [], bytes(stride)
    for y in range(height):
        at = y * (stride + 1)
        prev = _unfilter(raw[at], raw[at + 1 : at + 1 + stride], prev, bpp)
        rows.append(prev)
    pixels = b"".join(rows)
    if colour == 2:
        rgba = bytearray(width * height * 4)
        for c in range(3):
            rgba[c::4] = pixels[c::3]
        rgba[3::4] = b"\xff" * (width * height)
        pixels = bytes(rgba)
    return width, height, pixels
