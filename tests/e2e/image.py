"""Screen pictures: read a PPM dump of the screen, cut out rectangles, write PNG.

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
