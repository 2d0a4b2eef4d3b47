"""Screen pictures: read a PPM dump of the screen or a PNG, cut out
rectangles, find one picture in another, write PNG.

Only the standard library: the suite must not depend on an image tool
whose behaviour varies between installs.
"""

import struct
import zlib


class Image:
    """An RGB picture, rows of (r, g, b) byte triples in one bytes object."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, left, top, width, height):
        left, top = max(0, left), max(0, top)
        width = min(width, self.width - left)
        height = min(height, self.height - top)
        rows = []
        for y in range(top, top + height):
            start = 3 * (y * self.width + left)
            rows.append(self.rgb[start:start + 3 * width])
        return Image(width, height, b"".join(rows))

    def pixels(self):
        for i in range(0, len(self.rgb), 3):
            yield self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def colours(self):
        return set(self.pixels())

    def count(self, predicate):
        return sum(1 for p in self.pixels() if predicate(p))

    def find(self, part):
        """Where `part` lies in this picture, pixel for pixel: (left, top),
        or None."""
        # Looked for by its busiest row, which matches in few places.
        rows = [part.rgb[3 * part.width * y:3 * part.width * (y + 1)] for y in range(part.height)]
        key = max(range(part.height), key=lambda y: len(set(rows[y][i:i + 3] for i in range(0, len(rows[y]), 3))))
        stride = 3 * self.width
        for y in range(key, self.height - part.height + key + 1):
            row = self.rgb[y * stride:(y + 1) * stride]
            start = row.find(rows[key])
            while start >= 0:
                left, top = start // 3, y - key
                if start % 3 == 0 and self.crop(left, top, part.width, part.height).rgb == part.rgb:
                    return left, top
                start = row.find(rows[key], start + 1)
        return None

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.rgb[3 * self.width * y:3 * self.width * (y + 1)]
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def from_ppm(data):
    """Decodes a binary PPM (P6) of 8 bits a channel."""
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            i = data.index(b"\n", i) + 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    magic, width, height, maximum = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maximum != 255:
        raise ValueError("not an 8-bit binary PPM")
    start = i + 1
    return Image(width, height, bytes(data[start:start + 3 * width * height]))


def from_png(data):
    """Decodes an 8-bit RGB or RGBA PNG, not interlaced (what the compositor's
    screenshooter writes); the alpha is dropped."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    i, idat, header = 8, b"", None
    while i < len(data):
        length, kind = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        i += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit RGB or RGBA PNGs, not interlaced")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[j:j + 3] for j in range(0, len(pixels), 4))
    return Image(width, height, pixels)
