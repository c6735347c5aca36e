#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
"""sprt.py: a sequential probability ratio test between two engine builds, played through
XBoard (the shared match.sh) in parts side by side, each part taking the next slice of a file of
opening positions (each played with both colours).

  sprt.py [options] "CMD_A" "CMD_B" OUTDIR

  --openings FILE   one FEN a line ('#' comments allowed); required
  --parts N         matches run at once (default 4; each needs two processors)
  --batch G         games of one match of a part (even; default 20)
  --tc TC           time control as match.sh takes it (default 10+0.1)
  --elo0 E --elo1 E the hypotheses (default 0 and 5)
  --alpha A --beta B  error rates (default 0.05 each)
  --max-games N     stop there whatever the ratio says (default 20000)
  --name-a / --name-b  PGN names (default A and B)
  --match PATH      match.sh (default ../shared/tools/match.sh from the repository)
  --extra ARGS      extra arguments for match.sh, e.g. "-x '-smpCores 2'"
  --report-only     read the MATCH lines already in OUTDIR and print the result

Prints a line after each finished match: games, wins-draws-losses of A, score, Elo of A with
its 95% interval, and the log-likelihood ratio against its bounds. Exit status 0 when H1 (A is
better by elo1) is accepted, 1 when H0 is, 2 when the game limit was reached first, 3 on a
forfeit other than a loss on time of B.
"""
import argparse
import math
import os
import re
import shlex
import subprocess
import sys
import threading

MATCH_LINE = re.compile(r'^MATCH .* games=(\d+)/(\d+) A_wins=(\d+) draws=(\d+) A_losses=(\d+) .*'
                        r'A_forfeits: time=(\d+) illegal=(\d+) crash=(\d+) falseclaim=(\d+) badexit=(\d+) \| '
                        r'B_forfeits: time=(\d+) illegal=(\d+) crash=(\d+) falseclaim=(\d+) badexit=(\d+)')


def llr(wins, draws, losses, elo0, elo1):
    """The log-likelihood ratio of H1 against H0 in the BayesElo model."""
    n = wins + draws + losses
    if wins == 0 or losses == 0 or n == 0:
        return 0.0
    w, l = wins / n, losses / n
    drawelo = 200 * math.log10((1 - l) / l * (1 - w) / w)

    def probabilities(e):
        p_win = 1 / (1 + 10 ** ((drawelo - e) / 400))
        p_loss = 1 / (1 + 10 ** ((drawelo + e) / 400))
        return p_win, 1 - p_win - p_loss, p_loss

    w0, d0, l0 = probabilities(elo0)
    w1, d1, l1 = probabilities(elo1)
    return wins * math.log(w1 / w0) + draws * math.log(d1 / d0) + losses * math.log(l1 / l0)


def elo_interval(wins, draws, losses):
    """Elo of A and its 95% interval from the per-game variance of the score."""
    n = wins + draws + losses
    if n == 0:
        return 0.0, 0.0, 0.0

    def to_elo(s):
        s = min(max(s, 1e-6), 1 - 1e-6)
        return -400 * math.log10(1 / s - 1)

    s = (wins + 0.5 * draws) / n
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s ** 2) / n
    half = 1.96 * math.sqrt(var / n)
    return to_elo(s), to_elo(s - half), to_elo(s + half)


def bounds(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


def status_line(t, elo0, elo1, lower, upper):
    e, lo, hi = elo_interval(t['w'], t['d'], t['l'])
    n = t['w'] + t['d'] + t['l']
    score = (t['w'] + 0.5 * t['d']) / n if n else 0.0
    ratio = llr(t['w'], t['d'], t['l'], elo0, elo1)
    return ('games %d: +%d =%d -%d, score %.1f%%, Elo %+.1f (%+.1f to %+.1f), LLR %.2f [%.2f, %.2f] (%g, %g)%s'
            % (n, t['w'], t['d'], t['l'], 100 * score, e, lo, hi, ratio, lower, upper, elo0, elo1,
               ', forfeits: %s' % t['forfeits'] if t['forfeits'] else ''))


def read_match(path):
    for line in open(path, errors='replace'):
        m = MATCH_LINE.match(line)
        if m:
            v = [int(x) for x in m.groups()]
            a_forfeits = sum(v[5:10])
            b_bad = sum(v[11:15])  # B's time losses are its own business
            return v[2], v[3], v[4], a_forfeits + b_bad
    return None


def main():
    p = argparse.ArgumentParser(add_help=True)
    p.add_argument('cmd_a')
    p.add_argument('cmd_b')
    p.add_argument('outdir')
    p.add_argument('--openings')
    p.add_argument('--parts', type=int, default=4)
    p.add_argument('--batch', type=int, default=20)
    p.add_argument('--tc', default='10+0.1')
    p.add_argument('--elo0', type=float, default=0.0)
    p.add_argument('--elo1', type=float, default=5.0)
    p.add_argument('--alpha', type=float, default=0.05)
    p.add_argument('--beta', type=float, default=0.05)
    p.add_argument('--max-games', type=int, default=20000)
    p.add_argument('--name-a', default='A')
    p.add_argument('--name-b', default='B')
    p.add_argument('--match', default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                   '../../shared/tools/match.sh'))
    p.add_argument('--extra', default='')
    p.add_argument('--report-only', action='store_true')
    a = p.parse_args()
    lower, upper = bounds(a.alpha, a.beta)
    os.makedirs(a.outdir, exist_ok=True)
    total = {'w': 0, 'd': 0, 'l': 0, 'forfeits': 0}

    if a.report_only:
        for name in sorted(os.listdir(a.outdir)):
            if name.endswith('.out'):
                r = read_match(os.path.join(a.outdir, name))
                if r:
                    total['w'] += r[0]; total['d'] += r[1]; total['l'] += r[2]; total['forfeits'] += r[3]
        print(status_line(total, a.elo0, a.elo1, lower, upper))
        return 0

    if not a.openings:
        p.error('--openings FILE is required')
    fens = [l.strip() for l in open(a.openings) if l.strip() and not l.startswith('#')]
    if a.batch % 2:
        p.error('--batch must be even (each opening with both colours)')
    lock = threading.Lock()
    state = {'next': 0, 'done': False, 'verdict': 2, 'started': 0}

    def take_slice():
        with lock:
            if state['done'] or state['started'] >= a.max_games:
                return None
            k = state['next']
            state['next'] += 1
            state['started'] += a.batch
            start = (k * a.batch // 2) % len(fens)
            chosen = [fens[(start + i) % len(fens)] for i in range(a.batch // 2)]
            return k, chosen

    def part_loop():
        while True:
            job = take_slice()
            if job is None:
                return
            k, chosen = job
            fen_path = os.path.join(a.outdir, 'openings-%04d.fen' % k)
            with open(fen_path, 'w') as f:
                f.write('\n'.join(chosen) + '\n')
            run_dir = os.path.join(a.outdir, 'm%04d' % k)
            cmd = [a.match, '-n', a.name_a, '-N', a.name_b, '-P', fen_path] + shlex.split(a.extra) + \
                  [a.cmd_a, a.cmd_b, str(a.batch), a.tc, run_dir]
            out_path = os.path.join(a.outdir, 'm%04d.out' % k)
            with open(out_path, 'w') as out:
                subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT)
            r = read_match(out_path)
            with lock:
                if r is None:
                    print('match %d gave no result (see %s)' % (k, out_path), flush=True)
                    continue
                total['w'] += r[0]; total['d'] += r[1]; total['l'] += r[2]; total['forfeits'] += r[3]
                print(status_line(total, a.elo0, a.elo1, lower, upper), flush=True)
                ratio = llr(total['w'], total['d'], total['l'], a.elo0, a.elo1)
                if total['forfeits']:
                    state['done'], state['verdict'] = True, 3
                elif ratio >= upper:
                    state['done'], state['verdict'] = True, 0
                elif ratio <= lower:
                    state['done'], state['verdict'] = True, 1

    threads = [threading.Thread(target=part_loop) for _ in range(a.parts)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    verdict = {0: 'H1 accepted', 1: 'H0 accepted', 2: 'game limit reached', 3: 'stopped: a forfeit'}[state['verdict']]
    print('SPRT ' + verdict + ': ' + status_line(total, a.elo0, a.elo1, lower, upper), flush=True)
    return state['verdict']


if __name__ == '__main__':
    sys.exit(main())
