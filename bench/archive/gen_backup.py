#!/usr/bin/python3
"""Writes a backup-like file of the given size in MiB: database pages of mixed content, as a
backup of an administrative database holds them (record text with numbers and dates, runs of
zero fill, and a share of incompressible blob data)."""
import os
import random
import sys

path, mib = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1234)
words = [b"CLIENTE", b"PRODUTO", b"NOTA FISCAL", b"SAO PAULO", b"RUA DAS FLORES", b"LTDA",
         b"PAGAMENTO", b"ESTOQUE", b"VENDEDOR", b"MERCADORIA", b"OBSERVACAO", b"ZORVANTI"]
PAGE = 8192


def record_page():
    out = bytearray()
    while len(out) < PAGE:
        out += b"%08d|%s|%s|%d,%02d|%02d/%02d/20%02d|" % (
            rnd.randrange(10**8), rnd.choice(words), rnd.choice(words),
            rnd.randrange(100000), rnd.randrange(100), rnd.randrange(1, 29), rnd.randrange(1, 13),
            rnd.randrange(10, 25))
    return bytes(out[:PAGE])


records = [record_page() for _ in range(512)]
with open(path, "wb") as f:
    for _ in range(mib * 1024 * 1024 // PAGE):
        k = rnd.random()
        if k < 0.60:
            page = bytearray(rnd.choice(records))
            for _ in range(24):  # pages differ from each other
                page[rnd.randrange(PAGE)] = rnd.randrange(48, 58)
            f.write(page)
        elif k < 0.80:
            f.write(b"\0" * (PAGE - 64) + os.urandom(64))
        else:
            f.write(os.urandom(PAGE))
