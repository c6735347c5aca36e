#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers

"""Judges an XBoard match of Olvenir (XBoard's first engine) from XBoard's debug logs.

usage: match_summary.py --games N --pgn PGN --exits EXITS [--ponder-run K]... [--uci-out LOG] DEBUG_LOG...

Each debug log is one XBoard run of N games. A game starts at the line
"New game (n): FIRST-SECOND (w|b)" and its verdict is the first "GE(code, comment, n)"
line after it, else the first "GameEnds(code, comment, n)" (26 1-0, 27 0-1, 28 draw,
29 unfinished). The match fails when a run has fewer games, a game is unfinished or
ends by forfeit, time, illegal move, false claim or a dead engine, Olvenir sends a line
that is no protocol line or an error line, a ponder run shows no pondering (or another
run does), the PGN lacks a game or a result, or the engine did not exit with status 0
after every run.
With --uci-out, Olvenir ran in UCI mode behind polyglot: XBoard's first engine is polyglot
(its banner and its thinking lines are protocol lines then), and every line of LOG, what
Olvenir itself answered, must be a UCI answer.
Prints one line per game and a last line starting with MATCH.
"""
import argparse
import re
import sys

RESULTS = {26: '1-0', 27: '0-1', 28: '1/2-1/2'}
VERDICT = re.compile(r'^(GE|GameEnds)\((\d+), (.*), (\d+)\)\s*$')
NEW_GAME = re.compile(r'^New game \((\d+)\): .* \((w|b)\)\s*$')
FROM_ENGINE = re.compile(r'^\d+ <first : ?(.*)$')
TO_ENGINE = re.compile(r'^\d+ >first : ?(.*)$')
BAD_ENDING = re.compile(r'forfeit|illegal|invalid|false|on time|error|crash|exit|abort|disconnect|unfinished',
                        re.IGNORECASE)
THINKING = re.compile(r'^[ 0-9]?[0-9] *-?[0-9]+ +[0-9]+ +[0-9]+ {3}')
PROTOCOL = re.compile(r'^(feature |move |pong |1-0 \{|0-1 \{|1/2-1/2 \{|resign$|offer draw$|Hint: |$)')
# polyglot's own: its banner, and its thinking lines (ply, score, centiseconds, nodes, ...).
POLYGLOT = re.compile(r'^(PolyGlot .* by .*|\d+ [+-]?\d+ \d+ \d+ .*)$')
POLYGLOT_THINKING = re.compile(r'^\d+ [+-]?\d+ \d+ \d+ ')
UCI_ANSWER = re.compile(r'^(id (name|author) .+|option name .+|uciok|readyok|info .+|bestmove [a-h1-8qrbn0]{4,5}( ponder [a-h1-8qrbn]{4,5})?)$')


def read_games(path, problems, uci=False):
    """The games of one debug log, with what Olvenir (or polyglot for it) sent during them."""
    thinking = POLYGLOT_THINKING if uci else THINKING
    games, game = [], None
    pondered, after_move = 0, False
    try:
        lines = open(path, errors='replace').read().splitlines()
    except FileNotFoundError:
        problems.append('%s: no debug log' % path)
        return games, 0
    for line in lines:
        m = NEW_GAME.match(line)
        if m:
            game = {'olvenir_white': m.group(2) == 'w', 'GE': None, 'GameEnds': None}
            games.append(game)
            after_move = False
            continue
        m = VERDICT.match(line)
        if m and game is not None and int(m.group(2)) in (26, 27, 28, 29):
            if game[m.group(1)] is None:
                game[m.group(1)] = (int(m.group(2)), ' '.join(m.group(3).split()))
            continue
        m = TO_ENGINE.match(line)
        if m:
            # The opponent's move (or a new clock) ends the engine's thinking on its time.
            if m.group(1).startswith(('usermove', 'time', 'otim', 'new', 'force', 'result', 'quit')):
                after_move = False
            continue
        m = FROM_ENGINE.match(line)
        if not m:
            continue
        text = m.group(1)
        if text.startswith('move '):
            after_move = True
        elif thinking.match(text):
            if after_move:
                pondered += 1
        elif not PROTOCOL.match(text) and not (uci and POLYGLOT.match(text)):
            problems.append('%s: Olvenir sent %r' % (path, text))
    return games, pondered


def pgn_results(path):
    try:
        text = open(path, errors='replace').read()
    except FileNotFoundError:
        return []
    return re.findall(r'^\[Result "([^"]*)"\]', text, re.MULTILINE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--games', type=int, required=True)
    parser.add_argument('--pgn', required=True)
    parser.add_argument('--exits', required=True)
    parser.add_argument('--ponder-run', type=int, action='append', default=[])
    parser.add_argument('--uci-out')
    parser.add_argument('logs', nargs='+')
    args = parser.parse_args()

    problems = []
    if args.uci_out:
        try:
            answers = open(args.uci_out, errors='replace').read().splitlines()
        except FileNotFoundError:
            answers = []
            problems.append('%s: no UCI log' % args.uci_out)
        for line in answers:
            if not UCI_ANSWER.match(line):
                problems.append('Olvenir answered %r' % line)
    wins = losses = draws = total = 0
    for run, path in enumerate(args.logs, start=1):
        games, pondered = read_games(path, problems, uci=bool(args.uci_out))
        if len(games) != args.games:
            problems.append('run %d: %d of %d games played' % (run, len(games), args.games))
        if run in args.ponder_run and pondered == 0:
            problems.append('run %d: pondering allowed, but Olvenir never thought on the opponent\'s time' % run)
        if run not in args.ponder_run and pondered > 0:
            problems.append('run %d: pondering off, but Olvenir thought on the opponent\'s time' % run)
        for number, game in enumerate(games, start=1):
            total += 1
            code, comment = game['GE'] or game['GameEnds'] or (29, 'no result in the debug log')
            colour = 'White' if game['olvenir_white'] else 'Black'
            result = RESULTS.get(code, '*')
            print('run %d game %d: Olvenir %s, %s {%s}' % (run, number, colour, result, comment))
            if code not in RESULTS or BAD_ENDING.search(comment):
                problems.append('run %d game %d: improper end {%s}' % (run, number, comment))
                continue
            if code == 28:
                draws += 1
            elif (code == 26) == game['olvenir_white']:
                wins += 1
            else:
                losses += 1
        print('run %d: %d thinking lines on the opponent\'s time' % (run, pondered))

    results = pgn_results(args.pgn)
    if len(results) != total:
        problems.append('PGN holds %d games, the debug logs %d' % (len(results), total))
    for result in results:
        if result not in RESULTS.values():
            problems.append('PGN game with result %r' % result)
    try:
        exits = open(args.exits).read().split()
    except FileNotFoundError:
        exits = []
    if len(exits) != len(args.logs) or any(code != '0' for code in exits):
        problems.append('engine exit statuses %s, expected one 0 per run' % (exits or 'none'))

    for problem in problems:
        print('problem: ' + problem)
    print('MATCH Olvenir +%d -%d =%d of %d games: %s' % (wins, losses, draws, total, 'ok' if not problems else 'FAILED'))
    return 0 if not problems else 1


if __name__ == '__main__':
    sys.exit(main())
