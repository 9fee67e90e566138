"""Decodes an indexed or RGB(A) PNG into (width, height, RGB bytes), or an
8-bit indexed one into its indices and palette."""
import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data, indexed=False):
    """(width, height, RGB bytes); with `indexed`, of an 8-bit indexed PNG
    (width, height, index bytes, palette RGB bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    if interlace:
        raise ValueError("interlaced PNG")
    channels = {3: 1, 2: 3, 6: 4, 0: 1}[colour]
    bpp = max(1, depth * channels // 8)
    stride = (w * depth * channels + 7) // 8
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
        rows.append(line)
        prev = line
    if indexed:
        if colour != 3 or depth != 8:
            raise ValueError("not an 8-bit indexed PNG")
        return w, h, b"".join(bytes(line) for line in rows), palette
    out = bytearray()
    for line in rows:
        if colour == 3:
            per = 8 // depth if depth < 8 else 1
            for x in range(w):
                if depth < 8:
                    v = (line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)
                else:
                    v = line[x]
                out += palette[v * 3:v * 3 + 3]
        elif colour == 2:
            out += line
        elif colour == 6:
            for x in range(w):
                out += line[x * 4:x * 4 + 3]
        else:
            for x in range(w):
                out += bytes([line[x]] * 3)
    return w, h, bytes(out)
