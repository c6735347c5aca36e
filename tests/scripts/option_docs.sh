#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The documents name every option the engine has, as it has it: the README's table of options
# (between <!-- options:begin --> and <!-- options:end -->) against the engine's own lists,
# the UCI options of its `uci` answer (with their ranges and defaults), the xboard options of
# its `feature option=` lines and the flags of `--help`, both ways: no option missing from the
# table, none in the table that the engine does not have, and every xboard command in the
# table one the engine takes. The manual page must name every one of them too.
#
# usage: option_docs.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
ENGINE=$BUILD/olvenir

command -v python3 >/dev/null || { echo "option_docs: SKIPPED: python3 not found"; exit 77; }
command -v groff >/dev/null || { echo "option_docs: SKIPPED: groff not found (apt-get install groff-base)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'uci\nquit\n' | "$ENGINE" >uci.txt
printf 'xboard\nprotover 2\nquit\n' | "$ENGINE" >xboard.txt
"$ENGINE" --help >help.txt
# The manual page as one long line per paragraph, unhyphenated, so that names stay whole.
groff -man -Tascii -P-cbou -rLL=5000n -rHY=0 "$SOURCE/doc/olvenir.6" >manual.txt 2>/dev/null

python3 - "$ENGINE" "$SOURCE/README.md" <<'EOF'
import re, subprocess, sys

engine, readme = sys.argv[1:]
problems = []

uci = {}
for line in open("uci.txt"):
    m = re.match(r"option name (.+?) type (\w+)(?: default (\S*))?(?: min (\S+) max (\S+))?", line)
    if m:
        uci[m.group(1)] = m.groups()[1:]
xboard = set(re.findall(r'^feature option="(.+?) -\w+', open("xboard.txt").read(), re.M))
help_text = open("help.txt").read()
# The play options: the lines of --help after "Options:" up to the first empty one (the book
# modes' own flags follow, and the book section of the README has them).
options_part = []
for line in help_text.split("Options:", 1)[-1].splitlines()[1:]:
    if not line.strip():
        break
    options_part.append(line)
flags = set(re.findall(r"^  (--[a-z-]+)", "\n".join(options_part), re.M))
if not uci or not xboard or not flags:
    sys.exit(f"option_docs: the engine's lists are empty: {len(uci)} UCI, {len(xboard)} xboard, {len(flags)} flags")

text = open(readme).read()
m = re.search(r"<!-- options:begin -->\n(.*?)<!-- options:end -->", text, re.S)
if not m:
    sys.exit("option_docs: the README has no table between <!-- options:begin --> and <!-- options:end -->")
rows = [[c.strip() for c in line.strip().strip("|").split("|")] for line in m.group(1).splitlines()]
header, rows = rows[0], [r for r in rows[2:] if r and any(r)]
want = ["UCI", "xboard", "command line", "range", "default", "effect"]
if [h for h in header] != want:
    sys.exit(f"option_docs: the table's columns are {header}, not {want}")

def names(cell):
    return re.findall(r"`([^`]+)`", cell)

table_uci, table_xboard, table_flags = {}, set(), set()
for row in rows:
    if len(row) != len(want):
        problems.append(f"a row of {len(row)} cells: {row}")
        continue
    for name in names(row[0]):
        table_uci[name] = row
    table_xboard.update(names(row[1]))
    table_flags.update(n.split()[0] for n in names(row[2]))

for name, (kind, default, low, high) in uci.items():
    row = table_uci.get(name)
    if row is None:
        problems.append(f"UCI option {name} is not in the table")
        continue
    if kind == "spin" and row[3] != f"{low} to {high}":
        problems.append(f"UCI option {name}: range '{row[3]}', the engine says {low} to {high}")
    if kind == "spin" and not row[4].startswith(default):
        problems.append(f"UCI option {name}: default '{row[4]}', the engine says {default}")
    if kind == "check":
        said = {"true": "on", "false": "off"}[default]
        if not (row[3] == "check" and row[4].startswith(said)):
            problems.append(f"UCI option {name}: '{row[3]}', '{row[4]}', the engine says a check box, {default}")
    if kind == "button" and row[3] != "button":
        problems.append(f"UCI option {name}: '{row[3]}', the engine says a button")
problems += [f"UCI option {n} in the table, but not in the engine's uci answer" for n in table_uci if n not in uci]
problems += [f"xboard option {n} is not in the table" for n in xboard if n not in table_xboard]
problems += [f"flag {f} is not in the table" for f in flags if f not in table_flags]
problems += [f"flag {f} in the table, but not in --help" for f in table_flags if f not in flags]

# The xboard column's other entries are commands: the engine must take each one.
commands = sorted(n for n in table_xboard if n not in xboard)
if commands:
    lines = ["xboard", "protover 2", "new"] + [c.replace(" N", " 1") for c in commands] + ["quit"]
    answer = subprocess.run([engine], input="\n".join(lines) + "\n", capture_output=True, text=True).stdout
    problems += [f"xboard command {line} is refused" for line in re.findall(r"^Error \(unknown command\): (.*)$", answer, re.M)]

manual = " ".join(open("manual.txt").read().split())
for name in sorted(set(uci) | xboard | flags):
    if name not in manual:
        problems.append(f"the manual page does not name {name}")

for p in problems:
    print("option_docs:", p)
print(f"option_docs: {len(uci)} UCI options, {len(xboard)} xboard options, {len(flags)} flags, {len(commands)} xboard commands")
sys.exit(1 if problems else 0)
EOF
