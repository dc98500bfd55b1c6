#!/usr/bin/python3
"""Writes the zip fixture archives of the zip reader tests into the folder given as argument.

Every archive holds the same payload (written as payload.bin) under the entry names listed in
cases.txt, one "archive entry method" line per readable entry. For each of those archives a
copy with one byte of the entry's compressed data flipped is written as <archive>.flipped, and
one claiming a far larger uncompressed size as <archive>.oversized.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

OUT = sys.argv[1]
DATE = (2024, 1, 2, 3, 4, 6)


def payload():
    # Deterministic text: compressible, but not trivially so.
    words = [b"ship", b"planet", b"torpedo", b"phaser", b"orbit", b"army", b"dock", b"cloak",
             b"shield", b"repair", b"fuel", b"warp", b"beam", b"team", b"rank", b"hull"]
    state = 12345
    out = bytearray()
    while len(out) < 48 * 1024:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out += words[(state >> 16) % len(words)]
        out += b"\n" if (state >> 8) % 7 == 0 else b" "
    return bytes(out)


DATA = payload()
cases = []  # (archive, entry, method)


def path(name):
    return os.path.join(OUT, name)


def python_archive(name, members, comment=b""):
    with zipfile.ZipFile(path(name), "w") as z:
        z.comment = comment
        for entry, method in members:
            info = zipfile.ZipInfo(entry, DATE)
            info.compress_type = method
            z.writestr(info, DATA)
    for entry, method in members:
        cases.append((name, entry, method))


def raw_archive(name, members):
    """Writes an archive by hand: members are (entry, method, flags, data, crc, size)."""
    blob = bytearray()
    central = bytearray()
    for entry, method, flags, data, crc, size in members:
        offset = len(blob)
        encoded = entry.encode()
        blob += struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, flags, method, 0, 0x5822, crc,
                            len(data), size, len(encoded), 0) + encoded + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, flags, method, 0,
                               0x5822, crc, len(data), size, len(encoded), 0, 0, 0, 0, 0,
                               offset) + encoded
    cd_offset = len(blob)
    blob += central
    blob += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central),
                        cd_offset, 0)
    with open(path(name), "wb") as f:
        f.write(blob)


def tool_archive(name, command, method, data=DATA):
    """Runs an archiver on payload.txt in a scratch folder and keeps its archive."""
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "payload.txt"), "wb") as f:
            f.write(data)
        os.utime(os.path.join(tmp, "payload.txt"), (1700000000, 1700000000))
        subprocess.run(command + ["out.zip", "payload.txt"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.copyfile(os.path.join(tmp, "out.zip"), path(name))
    if method is not None and data is DATA:
        cases.append((name, "payload.txt", method))


class Unseekable:
    """A write-only stream, so that zipfile writes data descriptors after each entry."""

    def __init__(self, f):
        self.f = f

    def write(self, b):
        return self.f.write(b)

    def flush(self):
        self.f.flush()


def flip(name, entries):
    """Writes <name>.flipped with one byte in the middle of each entry's data changed."""
    with open(path(name), "rb") as f:
        blob = bytearray(f.read())
    with zipfile.ZipFile(path(name)) as z:
        for entry in entries:
            info = z.getinfo(entry)
            name_len, extra_len = struct.unpack_from("<HH", blob, info.header_offset + 26)
            start = info.header_offset + 30 + name_len + extra_len
            blob[start + info.compress_size // 2] ^= 0x55
    with open(path(name) + ".flipped", "wb") as f:
        f.write(blob)


def big_dictionary(src, dst, entry):
    """Copies src to dst with the LZMA properties of `entry` claiming a 4 GiB dictionary."""
    with open(path(src), "rb") as f:
        blob = bytearray(f.read())
    with zipfile.ZipFile(path(src)) as z:
        info = z.getinfo(entry)
    name_len, extra_len = struct.unpack_from("<HH", blob, info.header_offset + 26)
    start = info.header_offset + 30 + name_len + extra_len
    struct.pack_into("<I", blob, start + 5, 0xFFFFFFFF)  # after version, size and the lc/lp/pb byte
    with open(path(dst), "wb") as f:
        f.write(blob)
    cases.append((dst, entry, 14))


def oversize(name):
    """Writes <name>.oversized with every entry's uncompressed size in the central directory
    raised to just under 1 GiB, as a damaged or hostile header would claim."""
    with open(path(name), "rb") as f:
        blob = bytearray(f.read())
    end = blob.rfind(b"PK\x05\x06")
    count, _, cd_offset = struct.unpack_from("<HII", blob, end + 10)
    pos = cd_offset
    for _ in range(count):
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", blob, pos + 28)
        struct.pack_into("<I", blob, pos + 24, (1 << 30) - 1)
        pos += 46 + name_len + extra_len + comment_len
    with open(path(name) + ".oversized", "wb") as f:
        f.write(blob)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(path("payload.bin"), "wb") as f:
        f.write(DATA)

    python_archive("python.zip", [("stored.txt", 0), ("deflate.txt", 8), ("bzip2.txt", 12),
                                  ("lzma.txt", 14), ("dir/nested.txt", 8)],
                   comment=b"an archive comment, which the end record search must step over")
    for method, number in [("Deflate64", 9), ("PPMd", 98), ("XZ", 95), ("LZMA", 14),
                           ("BZip2", 12), ("Deflate", 8)]:
        tool_archive("7z_%s.zip" % method.lower(), ["7z", "a", "-tzip", "-mm=" + method], number)
    # LZMA without an end marker: the decoder must stop at the declared size.
    tool_archive("7z_lzma_no_eos.zip", ["7z", "a", "-tzip", "-mm=LZMA:eos=off"], 14)
    tool_archive("zip_deflate.zip", ["zip", "-q", "-X"], 8)

    zstd = subprocess.run(["zstd", "-q", "-19", "-c"], input=DATA, check=True,
                          stdout=subprocess.PIPE).stdout
    raw_archive("zstd.zip", [("zstd.txt", 93, 0, zstd, zlib.crc32(DATA), len(DATA))])
    cases.append(("zstd.zip", "zstd.txt", 93))

    with open(path("descriptor.zip"), "wb") as f:
        with zipfile.ZipFile(Unseekable(f), "w") as z:
            for entry, method in [("stored.txt", 0), ("deflate.txt", 8)]:
                info = zipfile.ZipInfo(entry, DATE)
                info.compress_type = method
                z.writestr(info, DATA)
    cases.extend([("descriptor.zip", "stored.txt", 0), ("descriptor.zip", "deflate.txt", 8)])

    # ZIP64: every size and offset lives in the ZIP64 extra fields and end records only.
    limit = zipfile.ZIP64_LIMIT
    zipfile.ZIP64_LIMIT = -1
    python_archive("zip64.zip", [("first.txt", 8), ("second.txt", 0)])
    zipfile.ZIP64_LIMIT = limit
    with open(path("zip64.zip"), "r+b") as f:
        f.seek(-22, os.SEEK_END)
        f.write(struct.pack("<IHHHHII", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF))

    # LZMA properties claiming a 4 GiB dictionary: the data never needs more than its own size.
    big_dictionary("7z_lzma.zip", "lzma_big_dict.zip", "payload.txt")
    big_dictionary("7z_lzma_no_eos.zip", "lzma_no_eos_big_dict.zip", "payload.txt")
    # XZ with the largest usual preset dictionary (64 MiB) is read; one of 1.5 GiB is refused.
    for name, dictionary in [("xz_64m.zip", "64MiB"), ("xz_1536m.zip", "1536MiB")]:
        stream = subprocess.run(["xz", "-q", "-c", "--lzma2=dict=" + dictionary], input=DATA,
                                check=True, stdout=subprocess.PIPE).stdout
        raw_archive(name, [("xz.txt", 95, 0, stream, zlib.crc32(DATA), len(DATA))])
    cases.append(("xz_64m.zip", "xz.txt", 95))

    for archive in sorted({c[0] for c in cases}):
        flip(archive, [c[1] for c in cases if c[0] == archive])
        if archive != "zip64.zip":  # its sizes live in the ZIP64 extra fields
            oversize(archive)

    # A large, highly compressible payload: its entries decode through several buffer growths.
    big = DATA[:4096] * 768
    with open(path("big.bin"), "wb") as f:
        f.write(big)
    for method in ["Deflate64", "PPMd", "XZ", "LZMA", "BZip2", "Deflate"]:
        tool_archive("big_%s.zip" % method.lower(), ["7z", "a", "-tzip", "-mm=" + method], None, big)
    stream = subprocess.run(["zstd", "-q", "-19", "-c"], input=big, check=True,
                            stdout=subprocess.PIPE).stdout
    raw_archive("big_zstd.zip", [("payload.txt", 93, 0, stream, zlib.crc32(big), len(big))])

    # Broken and unreadable entries, each with its own archive.
    raw_archive("bad_crc.zip", [("bad.txt", 0, 0, DATA, zlib.crc32(DATA) ^ 1, len(DATA))])
    raw_archive("bad_size.zip", [("bad.txt", 0, 0, DATA, zlib.crc32(DATA), len(DATA) + 1)])
    deflated = zlib.compress(DATA)[2:-4]
    raw_archive("short_size.zip", [("short.txt", 8, 0, deflated, zlib.crc32(DATA), len(DATA) - 1)])
    raw_archive("implode.zip", [("imploded.txt", 6, 0, DATA[:100], zlib.crc32(DATA[:100]), 100)])
    tool_archive("zipcrypto.zip", ["zip", "-q", "-X", "-P", "secret"], None)
    tool_archive("aes.zip", ["7z", "a", "-tzip", "-psecret", "-mem=AES256"], None)
    with open(path("python.zip"), "rb") as f:
        blob = f.read()
    with open(path("truncated.zip"), "wb") as f:
        f.write(blob[: len(blob) - 150])  # into the central directory
    with open(path("not_a_zip.zip"), "wb") as f:
        f.write(DATA[:1000])
    os.mkfifo(path("fifo.zip"))  # opening it must not wait for a writer

    with open(path("cases.txt"), "w") as f:
        for archive, entry, method in cases:
            f.write("%s %s %d\n" % (archive, entry, method))


main()
