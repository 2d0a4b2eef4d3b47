"""A newc (SVR4, no CRC) cpio archive, the initramfs format the kernel
unpacks: each entry a 110-byte ASCII header, its name and its data, each
padded to 4 bytes, and a TRAILER!!! entry to close."""

import stat


class Archive:
    def __init__(self):
        self._parts = []
        self._inode = 1

    def _entry(self, name, mode, data=b"", rdev=(0, 0), nlink=1):
        name_bytes = name.encode() + b"\0"
        fields = [
            self._inode, mode, 0, 0, nlink, 0, len(data),
            0, 0, rdev[0], rdev[1], len(name_bytes), 0,
        ]
        self._inode += 1
        header = b"070701" + b"".join(b"%08X" % f for f in fields)
        self._parts += [header, name_bytes, _pad(len(header) + len(name_bytes))]
        self._parts += [data, _pad(len(data))]

    def directory(self, name):
        self._entry(name, stat.S_IFDIR | 0o755, nlink=2)

    def file(self, name, data, mode=0o644):
        self._entry(name, stat.S_IFREG | mode, data)

    def char_device(self, name, major, minor, mode=0o600):
        self._entry(name, stat.S_IFCHR | mode, rdev=(major, minor))

    def bytes(self):
        self._entry("TRAILER!!!", 0)
        return b"".join(self._parts)


def _pad(length):
    return b"\0" * (-length % 4)
