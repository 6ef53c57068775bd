#!/usr/bin/env bash
# Writes the seed corpora of the shader, picture, Ogg, music and MIDI fuzz targets (the TGA
# seeds come from make-tga-seeds.py). Needs python3, ImageMagick's convert,
# sox and oggenc. Seeds are kept small: the fuzzer grows them itself.
set -euo pipefail
cd "$(dirname "$0")/corpus"
mkdir -p shader picture ogg music

# Shader texts. The first byte chooses the name filter: '1' none, '0' the name
# that follows, ended by a zero byte.
printf '1[VP v]\r\nvoid main() { gl_Position = ftransform(); }\r\n[FP f]\r\nvoid main() { gl_FragColor = vec4(1.0); }' >shader/two_sections.txt
printf '0water\0pre\r\n[VP water]\r\nuniform float t;\r\n\r\nvoid main() {}\r\n[FP water]\r\nvoid main() {}\r\n[VP sky]\r\nx\r\n' >shader/named.txt
printf '1[FP]\r\n[VP-x]y]\r\nbody\n[FP z\r\nlast' >shader/odd_headers.txt

# Pictures: a 4x4 image of four colours in each format, a progressive JPEG,
# a JPEG cut before its end, a transparent GIF, an interlaced GIF, a
# half-transparent PNG.
convert -size 2x2 xc:red xc:lime +append \( -size 2x2 xc:blue xc:white +append \) -append quad.ppm
for ext in bmp png gif; do convert quad.ppm "picture/quad.$ext"; done
convert quad.ppm -quality 90 picture/quad.jpg
convert quad.ppm -interlace JPEG -quality 90 picture/progressive.jpg
head -c 300 picture/quad.jpg >picture/cut.jpg
convert quad.ppm -transparent red picture/trans.gif
convert -size 6x11 gradient:red-blue -colors 16 -interlace GIF picture/interlaced.gif
convert quad.ppm -define png:color-type=6 -alpha set -channel A -evaluate set 50% picture/alpha.png
rm -f quad.ppm
# Headers that declare 65535 x 65535 pixels over a few bytes of data: the
# loader refuses them before the library allocates the picture.
python3 - <<'EOF'
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
with open('picture/huge.bmp', 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHIIiiHHIIiiII', 118, 0, 0, 54, 40, 65535, 65535, 1, 24, 0, 0,
                                0, 0, 0, 0) + bytes(64))
with open('picture/huge.png', 'wb') as f:
    header = struct.pack('>IIBBBBB', 65535, 65535, 8, 6, 0, 0, 0)
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(bytes(64))) + chunk(b'IEND', b''))
# A grey PNG of 4 bits with a transparent grey level (the image library
# hands it back as grey and alpha bytes), and bit-field BMPs in layouts the
# library has no pixel format for (the loader decodes them itself): 32 bits
# with green, red, blue from the low byte up, and 16 bits of 4-4-4 under a
# 4-bit alpha in a 56-byte header.
with open('picture/grey_trns.png', 'wb') as f:
    header = struct.pack('>IIBBBBB', 8, 4, 4, 0, 0, 0, 0)
    rows = b''.join(b'\0' + bytes(((2 * x + y) % 16) << 4 | (2 * x + y + 1) % 16 for x in range(4))
                    for y in range(4))
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'tRNS', struct.pack('>H', 5))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
def bitfields_bmp(info_size, bits, masks, pixels, w, h):
    stride = (w * bits + 31) // 32 * 4
    mask_bytes = b''.join(struct.pack('<I', m) for m in masks)
    after = mask_bytes if info_size == 40 else b''
    info = struct.pack('<IiiHHIIiiII', info_size, w, h, 1, bits, 3, stride * h, 0, 0, 0, 0)
    if info_size > 40:
        info = (info + mask_bytes).ljust(info_size, b'\0')
    size = bits // 8
    data = b''.join(b''.join(p.to_bytes(size, 'little') for p in pixels[y * w:(y + 1) * w])
                    .ljust(stride, b'\0') for y in range(h))
    offset = 14 + len(info) + len(after)
    return b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + after + data
with open('picture/bitfields32.bmp', 'wb') as f:
    f.write(bitfields_bmp(40, 32, [0x0000FF00, 0x000000FF, 0x00FF0000],
                          [0x0000FF00, 0x000000FF, 0x00FF0000, 0xEE123456, 0, 0xFFFFFFFF], 3, 2))
with open('picture/bitfields16.bmp', 'wb') as f:
    f.write(bitfields_bmp(56, 16, [0x0F00, 0x00F0, 0x000F, 0xF000],
                          [0x0F00, 0x00F0, 0x000F, 0x0123, 0xF000, 0x5ABC], 3, 2))
jpeg = bytearray(open('picture/quad.jpg', 'rb').read())
sof = jpeg.find(b'\xff\xc0')
jpeg[sof + 5:sof + 9] = struct.pack('>HH', 65535, 65535)
with open('picture/huge.jpg', 'wb') as f:
    f.write(jpeg)
EOF

# Ogg Vorbis: short mono and stereo files.
sox -n -r 8000 -c 1 ogg/mono8000.ogg synth 0.05 sine 440
sox -n -r 44100 -c 2 ogg/stereo44100.ogg synth 0.1 sine 440 sine 660

# MIDI: the music tests' three notes, a format 1 file with a tempo map,
# running status and a system exclusive message, one with a time-code division.
mkdir -p midi
cp ../../fixtures/music/notes.mid midi/notes.mid
python3 - <<'PY'
import struct
def track(ev): return b'MTrk' + struct.pack('>I', len(ev)) + ev
t0 = b'\x00\xff\x51\x03\x07\xa1\x20' + b'\x60\xff\x51\x03\x03\xd0\x90' + b'\x00\xff\x2f\x00'
t1 = (b'\x00\xf0\x05\x7e\x7f\x09\x01\xf7' + b'\x00\xc1\x10' + b'\x00\x91\x3c\x64' + b'\x30\x40\x64'
      + b'\x81\x40\x3c\x00' + b'\x00\x40\x00' + b'\x00\xe1\x00\x50' + b'\x10\xff\x2f\x00')
open('midi/tempo_map.mid', 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 1, 2, 96) + track(t0) + track(t1))
open('midi/time_code.mid', 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 0xE728)
                                       + track(b'\x00\x99\x24\x64\x87\x68\x89\x24\x00\x00\xff\x2f\x00'))
PY

# picture/huge_claim.gif is not made here: kept from a fuzzing run, a 7 kB
# GIF whose image claims more than 100 million pixels its data cannot deliver.

# Music by name: a few milliseconds in each container and encoding the
# decoder takes, and FLAC headers that disagree with their frames (five
# channels declared over frames of one; more frames declared than there are).
sox -n -r 22050 -c 1 -b 16 music/mono.wav synth 0.01 sine 441
sox -n -r 44100 -c 8 -e floating-point -b 32 music/float8.wav synth 0.002 sine 441
sox -n -r 48000 -c 2 -b 8 music/stereo8.flac synth 0.01 sine 441 vol 0.5
sox -n -r 44100 -c 1 -b 16 -t wav - synth 0.03 sine 441 | lame --quiet - music/mono.mp3
sox -n -r 44100 -c 2 music/stereo.ogg synth 0.01 sine 441
python3 - <<'PY'
d = bytearray(open('music/stereo8.flac', 'rb').read())
five = bytearray(d)
five[20] = (five[20] & 0xF1) | (4 << 1)
open('music/five_declared.flac', 'wb').write(five)
long = bytearray(d)
long[22:26] = b'\x7f\xff\xff\xff'
open('music/frames_declared.flac', 'wb').write(long)
PY
