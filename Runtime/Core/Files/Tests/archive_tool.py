#!/usr/bin/python3
"""Independent maker and reader of the archive container, written from its
byte layout: big-endian integers, zero-terminated strings.

  archive_tool.py make KIND OUT PAYLOAD   KIND: fs-lz4 fs-lzma fs-lzma-streamed web
  archive_tool.py read ARCHIVE OUTDIR     extracts every file node into OUTDIR
"""
import lzma
import os
import struct
import subprocess
import sys


def cstr(s):
    return s.encode() + b"\0"


def lzma_raw(data):
    # "LZMA alone": 5 property bytes, 8 size bytes, stream; the stored form drops the size.
    alone = lzma.compress(data, format=lzma.FORMAT_ALONE)
    return alone[:5] + alone[13:]


def fs_archive(blocks, nodes):
    """blocks: list of (uncompressed size, stored bytes, flags); nodes: (offset, size, flags, path)."""
    info = b"\0" * 16 + struct.pack(">I", len(blocks))
    for usize, stored, flags in blocks:
        info += struct.pack(">IIH", usize, len(stored), flags)
    info += struct.pack(">I", len(nodes))
    for off, size, flags, path in nodes:
        info += struct.pack(">QQI", off, size, flags) + cstr(path)
    head_len = len(cstr("OrvanFS")) + 4 + len(cstr("5.x.x")) + len(cstr("5.4.2f2")) + 20
    data = b"".join(b[1] for b in blocks)
    total = head_len + len(info) + len(data)
    header = cstr("OrvanFS") + struct.pack(">I", 6) + cstr("5.x.x") + cstr("5.4.2f2")
    header += struct.pack(">QIII", total, len(info), len(info), 0x40)
    assert len(header) == head_len
    return header + info + data


def make(kind, out, payload):
    nodes = [(0, len(payload), 0, "payload.bin")]
    if kind == "fs-lz4":
        import lz4.block
        blocks = []
        for i in range(0, len(payload), 65536):
            chunk = payload[i:i + 65536]
            packed = lz4.block.compress(chunk, store_size=False)
            blocks.append((len(chunk), packed, 2) if len(packed) < len(chunk) else (len(chunk), chunk, 0))
        body = fs_archive(blocks, nodes)
    elif kind == "fs-lzma":
        body = fs_archive([(len(payload), lzma_raw(payload), 1)], nodes)
    elif kind == "fs-lzma-streamed":
        body = fs_archive([(len(payload), lzma_raw(payload), 1 | 0x40)], nodes)
    elif kind == "web":
        # The directory sits at the start of the stream, offsets count from there.
        names = [("payload.bin", payload)]
        dir_size = 4 + sum(len(cstr(n)) + 8 for n, _ in names)
        directory = struct.pack(">I", len(names))
        stream = b""
        for name, data in names:
            directory += cstr(name) + struct.pack(">II", dir_size + len(stream), len(data))
            stream += data
        stream = directory + stream
        alone = subprocess.run(["xz", "--format=lzma", "-c"], input=stream, check=True, stdout=subprocess.PIPE).stdout
        fields = struct.pack(">I", 3) + cstr("5.x.x") + cstr("5.4.2f2")
        header_len = len(cstr("OrvanWeb")) + len(fields) + 4 * 4 + 8 + 4 + 4
        header = cstr("OrvanWeb") + fields + struct.pack(">IIII", 0, header_len, 1, 1)
        header += struct.pack(">II", len(alone), len(stream)) + struct.pack(">II", header_len + len(alone), 0)
        assert len(header) == header_len
        body = header + alone
    else:
        raise SystemExit("unknown kind " + kind)
    with open(out, "wb") as f:
        f.write(body)


class Reader:
    def __init__(self, data):
        self.d = data
        self.p = 0

    def take(self, n):
        if self.p + n > len(self.d):
            raise ValueError("short")
        r = self.d[self.p:self.p + n]
        self.p += n
        return r

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def u64(self):
        return struct.unpack(">Q", self.take(8))[0]

    def cstr(self):
        end = self.d.index(b"\0", self.p)
        s = self.d[self.p:end].decode()
        self.p = end + 1
        return s


def decode(kind, stored, usize):
    if kind == 0:
        return stored
    if kind in (2, 3):
        import lz4.block
        return lz4.block.decompress(stored, uncompressed_size=usize)
    if kind == 1:
        props = stored[:5]
        alone = props + struct.pack("<Q", usize) + stored[5:]
        return lzma.LZMADecompressor(format=lzma.FORMAT_ALONE).decompress(alone, max_length=usize)
    raise ValueError("no decoder for type %d" % kind)


def read(path, outdir):
    data = open(path, "rb").read()
    r = Reader(data)
    if r.cstr() != "OrvanFS":
        raise SystemExit("not an OrvanFS archive")
    version = r.u32()
    assert version <= 6
    r.cstr()
    r.cstr()
    file_size, csize, usize, flags = r.u64(), r.u32(), r.u32(), r.u32()
    header_size = r.p
    assert file_size == len(data), (file_size, len(data))
    info_at = file_size - csize if flags & 0x80 else header_size
    info = decode(flags & 0x3F, data[info_at:info_at + csize], usize)
    data_at = header_size if flags & 0x80 else header_size + csize
    ir = Reader(info)
    ir.take(16)
    blocks = [(ir.u32(), ir.u32(), ir.u16()) for _ in range(ir.u32())]
    nodes = []
    if flags & 0x40:
        for _ in range(ir.u32()):
            nodes.append((ir.u64(), ir.u64(), ir.u32(), ir.cstr()))
    stream = b""
    pos = data_at
    for ublock, cblock, bflags in blocks:
        stream += decode(bflags & 0x3F, data[pos:pos + cblock], ublock)
        pos += cblock
    os.makedirs(outdir, exist_ok=True)
    for off, size, nflags, name in nodes:
        if nflags & 1:
            continue
        target = os.path.join(outdir, name)
        os.makedirs(os.path.dirname(target) or outdir, exist_ok=True)
        with open(target, "wb") as f:
            f.write(stream[off:off + size])
        print("%s %d %d" % (name, size, nflags))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], open(sys.argv[4], "rb").read())
    elif sys.argv[1] == "read":
        read(sys.argv[2], sys.argv[3])
