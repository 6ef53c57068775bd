#!/usr/bin/env python3
"""Writes the seed corpus of the TGA fuzz target: one tiny image per type and depth."""
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "tga")
os.makedirs(out, exist_ok=True)


def tga(image_type, depth, w, h, desc, pixels, cmap=b"", cmap_len=0, ident=b""):
    cm_type = 1 if cmap_len else 0
    head = struct.pack("<BBBHHBHHHHBB", len(ident), cm_type, image_type, 0, cmap_len,
                       24 if cmap_len else 0, 0, 0, w, h, depth, desc)
    return head + ident + cmap + pixels


seeds = {
    "rgb24_bottom_up.tga": tga(2, 24, 3, 2, 0x00, bytes(range(18))),
    "rgba32_flipped.tga": tga(2, 32, 2, 2, 0x30, bytes(range(16)) + b"TRUEVISION-XFILE.\0"),
    "rgb16.tga": tga(2, 16, 2, 1, 0x20, b"\xff\x7f\x00\x80"),
    "grey8.tga": tga(3, 8, 3, 1, 0x10, b"\x01\x02\x03", ident=b"id"),
    "mapped8.tga": tga(1, 8, 2, 2, 0x00, b"\x00\x01\x01\x00", cmap=bytes(range(6)), cmap_len=2),
    # 65535 x 65535 declared over 16 bytes of pixels: refused from the header.
    "huge_claim.tga": tga(2, 32, 65535, 65535, 0x20, bytes(16)),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
