"""BLAKE3 (plain hashing mode, with extendable output) and MuHash3072, written from the published
algorithms for inputs of one chunk (up to 1024 bytes): enough to recompute the hashes of small
values independently of the extension."""

_IV = [0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19]
_PERM = [2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8]
_CHUNK_START, _CHUNK_END, _ROOT = 1, 2, 8
_M = 0xFFFFFFFF


def _rotr(x, n):
    return ((x >> n) | (x << (32 - n))) & _M


def _g(s, a, b, c, d, x, y):
    s[a] = (s[a] + s[b] + x) & _M
    s[d] = _rotr(s[d] ^ s[a], 16)
    s[c] = (s[c] + s[d]) & _M
    s[b] = _rotr(s[b] ^ s[c], 12)
    s[a] = (s[a] + s[b] + y) & _M
    s[d] = _rotr(s[d] ^ s[a], 8)
    s[c] = (s[c] + s[d]) & _M
    s[b] = _rotr(s[b] ^ s[c], 7)


def _compress(cv, block, counter, block_len, flags):
    m = [int.from_bytes(block[4 * i:4 * i + 4], "little") for i in range(16)]
    s = list(cv) + _IV[:4] + [counter & _M, counter >> 32, block_len, flags]
    for r in range(7):
        _g(s, 0, 4, 8, 12, m[0], m[1])
        _g(s, 1, 5, 9, 13, m[2], m[3])
        _g(s, 2, 6, 10, 14, m[4], m[5])
        _g(s, 3, 7, 11, 15, m[6], m[7])
        _g(s, 0, 5, 10, 15, m[8], m[9])
        _g(s, 1, 6, 11, 12, m[10], m[11])
        _g(s, 2, 7, 8, 13, m[12], m[13])
        _g(s, 3, 4, 9, 14, m[14], m[15])
        if r < 6:
            m = [m[i] for i in _PERM]
    return [s[i] ^ s[i + 8] for i in range(8)] + [s[i + 8] ^ cv[i] for i in range(8)]


def blake3(data, length=32):
    data = bytes(data)
    assert len(data) <= 1024, "one chunk only"
    blocks = [data[i:i + 64] for i in range(0, len(data), 64)] or [b""]
    cv = list(_IV)
    for i, block in enumerate(blocks[:-1]):
        cv = _compress(cv, block, 0, 64, _CHUNK_START if i == 0 else 0)[:8]
    last = blocks[-1]
    flags = (_CHUNK_START if len(blocks) == 1 else 0) | _CHUNK_END | _ROOT
    out = b""
    t = 0
    while len(out) < length:
        words = _compress(cv, last.ljust(64, b"\0"), t, len(last), flags)
        out += b"".join(w.to_bytes(4, "little") for w in words)
        t += 1
    return out[:length]


MUHASH_PRIME = 2**3072 - 1103717


def muhash3072(elements):
    """The normalized 384 bytes of the product of the elements' numbers."""
    acc = 1
    for e in elements:
        counter = 0
        while True:
            x = int.from_bytes(blake3(b"qel-muhash3072-element-v1" + counter.to_bytes(4, "little") + e, 384),
                               "little") % MUHASH_PRIME
            if x:
                break
            counter += 1
        acc = acc * x % MUHASH_PRIME
    return acc.to_bytes(384, "little")
