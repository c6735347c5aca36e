#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers

"""Chess960 perft counts: made with stockfish, kept as test data, compared with olvenir-perft.

  tools/perft960.py make DIR      writes DIR/perft960-start.epd (the 960 start positions, D1-D4)
                                  and DIR/perft960-middle.epd (middle-game positions, D1-D5),
                                  every count from stockfish's "go perft" with UCI_Chess960 on
  tools/perft960.py compare PERFT FILE... [--depth N]
                                  each line's counts from stockfish and from the perft tool
                                  PERFT (olvenir-perft) against the file's; exit 1 on any difference

Lines are "FEN;D1 n1;D2 n2;..." as in the standard suite. The start positions are numbered as
usual (0-959, 518 the standard one) and written in X-FEN; the middle-game positions come from
random games of those starts, written as stockfish writes them (Shredder-FEN), with a few
positions that test the rules where castling differs most from the standard game.
"""
import random
import subprocess
import sys

STOCKFISH = "stockfish"

# Positions chosen by hand: the king staying on g1, king and rook swapping, a rook that
# shields the king's destination until it moves, castling rooks on b and g, a king on b1.
HAND_POSITIONS = [
    "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
    "rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1",
    "r4krq/ppppp1pp/8/8/8/8/PPPPP1PP/R4KRQ w GAga - 0 1",
    "4k3/8/8/8/8/8/8/qR1K4 w B - 0 1",
    "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1",
    "1k5r/8/8/8/8/8/8/RK5R w HA - 0 1",
    "2r1kr2/8/8/8/8/8/8/2R1KR2 b FCfc - 0 1",
]


def start_position(n):
    """The start position numbered n (0-959): its back rank, white's letters."""
    rank = [None] * 8
    n, b1 = divmod(n, 4)
    rank[2 * b1 + 1] = "B"
    n, b2 = divmod(n, 4)
    rank[2 * b2] = "B"
    n, q = divmod(n, 6)
    free = [i for i in range(8) if rank[i] is None]
    rank[free[q]] = "Q"
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][n]
    free = [i for i in range(8) if rank[i] is None]
    for k in knights:
        rank[free[k]] = "N"
    free = [i for i in range(8) if rank[i] is None]
    for i, piece in zip(free, "RKR"):
        rank[i] = piece
    back = "".join(rank)
    return f"{back.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{back} w KQkq - 0 1"


class Stockfish:
    def __init__(self):
        self.process = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("setoption name UCI_Chess960 value true")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    def divide(self, fen, moves, depth):
        self.send(f"position fen {fen} moves {' '.join(moves)}" if moves else f"position fen {fen}")
        self.send(f"go perft {depth}")
        lines = self.wait_for("Nodes searched")
        root = [l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes")]
        return root, int(lines[-1].split(":")[1])

    def fen(self, fen, moves):
        self.send(f"position fen {fen} moves {' '.join(moves)}")
        self.send("d")
        return next(l for l in self.wait_for("Checkers") if l.startswith("Fen: "))[5:]

    def counts(self, fen, depth):
        return [self.divide(fen, [], d)[1] for d in range(1, depth + 1)]


def line_of(fen, counts):
    return fen + "".join(f";D{d} {n}" for d, n in enumerate(counts, 1))


def middle_positions(sf, count, rng):
    """Positions of random games that still allow castling, most of them at the root."""
    found = []
    while len(found) < count:
        start = start_position(rng.randrange(960))
        moves = []
        for _ in range(rng.randrange(8, 24)):
            legal, _ = sf.divide(start, moves, 1)
            if not legal:
                break
            moves.append(rng.choice(legal))
        fen = sf.fen(start, moves)
        rights = fen.split()[2]
        legal, _ = sf.divide(fen, [], 1)
        if rights != "-" and legal and fen not in found:
            found.append(fen)
    return found


def make(directory):
    sf = Stockfish()
    with open(f"{directory}/perft960-start.epd", "w") as out:
        for n in range(960):
            fen = start_position(n)
            out.write(line_of(fen, sf.counts(fen, 4)) + "\n")
    rng = random.Random(960)
    with open(f"{directory}/perft960-middle.epd", "w") as out:
        for fen in HAND_POSITIONS + middle_positions(sf, 33, rng):
            out.write(line_of(fen, sf.counts(fen, 5)) + "\n")


def compare(perft, files, max_depth):
    sf = Stockfish()
    differences = 0
    checked = 0
    for path in files:
        ours = subprocess.run([perft, "--chess960", path, "--depth", str(max_depth)], capture_output=True, text=True).stdout
        found = {}
        for l in ours.splitlines():
            parts = l.rsplit(" ", 7)
            if len(parts) == 8 and parts[1] == "depth":
                found[(parts[0], int(parts[2]))] = int(parts[6])
        for line in open(path):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fen, *fields = line.split(";")
            for field in fields:
                depth, expected = (int(x) for x in field.strip()[1:].split())
                if depth > max_depth:
                    continue
                theirs = sf.divide(fen, [], depth)[1]
                mine = found.get((fen, depth))
                checked += 1
                if not (expected == theirs == mine):
                    differences += 1
                    print(f"{fen} depth {depth}: file {expected} stockfish {theirs} olvenir {mine}")
    print(f"{checked} counts compared, {differences} differ")
    return 1 if differences else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "make":
        make(argv[2])
        return 0
    if len(argv) >= 4 and argv[1] == "compare":
        args, depth = argv[3:], 99
        if "--depth" in args:
            i = args.index("--depth")
            depth = int(args[i + 1])
            del args[i:i + 2]
        return compare(argv[2], args, depth)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
