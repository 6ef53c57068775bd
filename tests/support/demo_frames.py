"""The tile demo's pictures as its generator predicts them: the pattern read
straight from "pattern.bmp", the tiles of every frame from the random
generator's definition, and the search for the frame a screenshot shows.
Shared by the drivers that check the demo from outside (under Wine, in the
browser)."""


def read_bmp24(path):
    """The generator's 24-bit bottom-up BMP as rows of RGB bytes, top first."""
    with open(path, "rb") as f:
        b = f.read()
    u32 = lambda o: int.from_bytes(b[o : o + 4], "little")
    w, h, offset = u32(18), u32(22), u32(10)
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h):
        src = b[offset + (h - 1 - y) * stride :][: w * 3]
        row = bytearray(w * 3)
        row[0::3], row[1::3], row[2::3] = src[2::3], src[1::3], src[0::3]
        rows.append(bytes(row))
    return w, h, rows


MUL = 134775813
MASK = 0xFFFFFFFF
SQUARES = (640 // 8) * (480 // 8)


def draw(state):
    """The demo's generator: (new state, draw in 0..7)."""
    state = (state * MUL + 1) & MASK
    return state, (state * 8) >> 32


def frame_tiles(state):
    """The (column, row) of the pattern's tile shown in each square of a
    frame whose first draw follows `state`, squares in drawing order (down
    each column of squares, columns left to right): two draws a square, the
    row first."""
    tiles = []
    for _ in range(SQUARES):
        state, row = draw(state)
        state, column = draw(state)
        tiles.append((column, row))
    return tiles


def predicted_rows(pattern, tiles):
    rows = [bytearray(640 * 3) for _ in range(480)]
    for n, (column, row) in enumerate(tiles):
        x, y = (n // 60) * 8, (n % 60) * 8
        for dy in range(8):
            rows[y + dy][x * 3 : x * 3 + 24] = pattern[row * 8 + dy][column * 24 : column * 24 + 24]
    return rows


def differing_pixels(want, got):
    bad = 0
    for w, g in zip(want, got):
        if w == g:
            continue
        for p in range(0, len(w), 3):
            if any(abs(w[p + c] - g[p + c]) > 3 for c in range(3)):
                bad += 1
    return bad


def shown_tile(pattern, shot, n):
    """The tile of the pattern nearest to square n of the screenshot."""
    x, y = (n // 60) * 8, (n % 60) * 8
    square = [shot[y + dy][x * 3 : x * 3 + 24] for dy in range(8)]

    def distance(tile):
        column, row = tile
        return sum(abs(a - b) for dy in range(8)
                   for a, b in zip(square[dy], pattern[row * 8 + dy][column * 24 : column * 24 + 24]))

    return min(((c, r) for c in range(8) for r in range(8)), key=distance)


def frame_candidates(pattern, shot, most=500_000):
    """(frame number counted from the first, generator state before it) of
    each frame whose prediction begins with the tiles the screenshot's first
    eight squares show."""
    shown = [shown_tile(pattern, shot, n) for n in range(8)]
    # One frame's draws as a single step of the generator: s -> a s + c.
    a, c = 1, 0
    for _ in range(2 * SQUARES):
        a, c = (a * MUL) & MASK, (c * MUL + 1) & MASK
    state = 0
    for k in range(most):
        s = state
        for n in range(8):
            s, row = draw(s)
            s, column = draw(s)
            if (column, row) != shown[n]:
                break
        else:
            yield k, state
        state = (a * state + c) & MASK
