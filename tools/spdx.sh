#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Every source file the repository tracks opens with its licence and copyright:
#     SPDX-License-Identifier: GPL-3.0-or-later
#     Copyright (C) 2026-2027 The Olvenir developers
# in the file's comment syntax, after a #! line or an HTML doctype if there is one. Without
# --check it adds the two lines to the files that lack them (safe to run again: a file that
# has them is left as it is); with --check it only names those files and fails if there are
# any. A file with one of the two lines but not the other is named in both modes, to be
# mended by hand.
#   tools/spdx.sh [--check] [TREE]
set -euo pipefail
check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
tree=$(cd "${1:-$(dirname "$0")/..}" && pwd)

readonly LICENCE_LINE='SPDX-License-Identifier: GPL-3.0-or-later'
readonly COPYRIGHT_LINE='Copyright (C) 2026-2027 The Olvenir developers'
# How far down the lines may stand: below a #! line or doctype, and a comment opener.
readonly HEAD_LINES=4

# comment FILE: the line comment of FILE's language ("/* */" and "<!-- -->" are block ones).
comment() {
  case $1 in
    *.h | *.hpp | *.c | *.cc | *.cpp | *.js | *.mjs | *.cjs | *.ts) echo '//' ;;
    *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.gp | .ci/run) echo '#' ;;
    *.css) echo '/*' ;;
    *.html) echo '<!--' ;;
  esac
}

# The source files: code, build and test scripts; data, corpora and packages' files are not
# sources. In a git work tree the tracked ones; in an unpacked source archive every one but
# those of build folders.
readonly PATTERNS=('*.h' '*.hpp' '*.c' '*.cc' '*.cpp' '*.js' '*.mjs' '*.cjs' '*.ts' '*.sh' '*.py'
                   '*.cmake' 'CMakeLists.txt' '*.gp' '*.css' '*.html')
sources() {
  if git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$tree" ls-files -- "${PATTERNS[@]}" "${PATTERNS[@]/#/*/}" '.ci/run'
  else
    local names=() pattern
    for pattern in "${PATTERNS[@]}"; do names+=(-o -name "$pattern"); done
    (cd "$tree" && find . \( -path './build*' -o -path './release' -o -path '*/node_modules' -o -path './.git' \) -prune \
      -o -type f \( -path ./.ci/run "${names[@]}" \) -print | sed 's|^\./||' | sort)
  fi | grep -v -E '(^|/)(node_modules|fuzz/corpus|tests/data)/'
}

# lines FILE PREFIX: the two lines as FILE's language writes them.
lines() {
  case $2 in
    '/*') printf '/* %s */\n/* %s */\n' "$LICENCE_LINE" "$COPYRIGHT_LINE" ;;
    '<!--') printf '<!-- %s -->\n<!-- %s -->\n' "$LICENCE_LINE" "$COPYRIGHT_LINE" ;;
    *) printf '%s %s\n%s %s\n' "$2" "$LICENCE_LINE" "$2" "$COPYRIGHT_LINE" ;;
  esac
}

# add FILE PREFIX: the two lines at the top of FILE (below a #! line or doctype), then an
# empty comment line when the file goes on with a comment of its own, else an empty line.
add() {
  local file=$1 prefix=$2 first keep=0 next
  first=$(head -n 1 "$file")
  [[ $first == '#!'* || $first == '<!DOCTYPE'* || $first == '<!doctype'* ]] && keep=1
  next=$(sed -n "$((keep + 1))p" "$file")
  {
    head -n "$keep" "$file"
    lines "$file" "$prefix"
    if [[ $prefix != '/*' && $prefix != '<!--' && $next == "$prefix"* ]]; then
      echo "$prefix"
    elif [[ -n $next ]]; then
      echo
    fi
    tail -n +"$((keep + 1))" "$file"
  } >"$file.spdx"
  chmod --reference="$file" "$file.spdx"
  mv "$file.spdx" "$file"
}

missing=0 added=0 partial=0
while IFS= read -r path; do
  file=$tree/$path
  [[ -f $file && ! -L $file ]] || continue
  head=$(head -n "$HEAD_LINES" "$file")
  has_licence=false has_copyright=false
  [[ $head == *"$LICENCE_LINE"* ]] && has_licence=true
  [[ $head == *"$COPYRIGHT_LINE"* ]] && has_copyright=true
  $has_licence && $has_copyright && continue
  if $has_licence || $has_copyright; then
    echo "spdx: $path has only one of the two lines: mend it by hand" >&2
    partial=$((partial + 1))
  elif $check; then
    echo "spdx: $path has no licence and copyright lines" >&2
    missing=$((missing + 1))
  else
    add "$file" "$(comment "$path")"
    added=$((added + 1))
  fi
done < <(sources)

if $check; then
  echo "spdx: $((missing + partial)) of $(sources | wc -l) source files lack the lines"
  ((missing + partial == 0))
else
  echo "spdx: added the lines to $added files"
  ((partial == 0))
fi
