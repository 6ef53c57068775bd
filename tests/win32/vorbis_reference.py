#!/usr/bin/env python3
"""vorbis_reference.py IN.ogg OUT.raw: decodes an Ogg Vorbis file with the
build machine's own libvorbisfile (Debian's) into what ov_read gives the
engine: 16-bit signed little-endian samples, channels interleaved. The
Windows tests compare the DLLs' decode with it."""
import ctypes
import sys

lib = ctypes.CDLL("libvorbisfile.so.3")
lib.ov_fopen.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
lib.ov_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int,
                        ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
lib.ov_read.restype = ctypes.c_long
lib.ov_clear.argtypes = [ctypes.c_void_p]

# An OggVorbis_File, opaque here: under 1 KiB on 64-bit Linux.
vf = ctypes.create_string_buffer(4096)
if lib.ov_fopen(sys.argv[1].encode(), vf) != 0:
    sys.exit(f"{sys.argv[1]}: not an Ogg Vorbis file")
pcm = bytearray()
buf = ctypes.create_string_buffer(4096)
section = ctypes.c_int()
while True:
    n = lib.ov_read(vf, buf, len(buf), 0, 2, 1, ctypes.byref(section))
    if n < 0:
        sys.exit(f"{sys.argv[1]}: decode error {n}")
    if n == 0:
        break
    pcm += buf.raw[:n]
lib.ov_clear(vf)
with open(sys.argv[2], "wb") as out:
    out.write(pcm)
