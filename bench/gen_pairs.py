#!/usr/bin/env python3
"""Writes the benchmark's synthetic pairs into a folder: random with edits, and the adversarial one."""
import os
import random
import sys

MIB = 1 << 20


def synthetic(folder, size):
    rng = random.Random(1)
    old = bytearray(rng.randbytes(size))
    new = bytearray(old)
    # Scattered edits, inserts and deletes, back to front so the offsets stay valid.
    for at in sorted(rng.sample(range(size - 256), 3000), reverse=True):
        kind = rng.randrange(3)
        n = rng.randrange(1, 200)
        if kind == 0:
            new[at:at + n] = rng.randbytes(n)
        elif kind == 1:
            new[at:at] = rng.randbytes(n)
        else:
            del new[at:at + n]
    write(folder, "synthetic", old, new)


def adversarial(folder, size):
    # A few 16-byte blocks repeated in random order; the new file reuses them with small changes.
    rng = random.Random(2)
    blocks = [rng.randbytes(16) for _ in range(8)]
    count = size // 16
    old = b"".join(blocks[rng.randrange(8)] for _ in range(count))
    new = bytearray(b"".join(blocks[rng.randrange(8)] for _ in range(count)))
    for at in rng.sample(range(len(new)), 20000):
        new[at] = rng.randrange(256)
    write(folder, "adversarial", old, new)


def write(folder, name, old, new):
    with open(os.path.join(folder, name + ".old"), "wb") as f:
        f.write(old)
    with open(os.path.join(folder, name + ".new"), "wb") as f:
        f.write(new)


if __name__ == "__main__":
    folder = sys.argv[1]
    size = int(sys.argv[2]) * MIB if len(sys.argv) > 2 else 64 * MIB
    os.makedirs(folder, exist_ok=True)
    synthetic(folder, size)
    adversarial(folder, size)
