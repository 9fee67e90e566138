#!/usr/bin/env bash
# The font generator says nothing when all is well, and the codes that fall
# back to the stand-in glyph are the few the console fonts have no shape for
# (a new font or a broken lookup shows here as more of them).
# Arguments: KEWO_FONTGEN, then for each font FONTS ROWS EXPECTED-CODES.
set -euo pipefail
gen=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
while [ $# -ge 3 ]; do
  fonts=$1 rows=$2 want=$3; shift 3
  out=$work/font8x$rows.cpp
  if ! "$gen" "$fonts" "$out" "font8x$rows" "$rows" > "$work/said" 2>&1; then
    echo "FAIL: 8x$rows: the generator failed: $(cat "$work/said")"; status=1; continue
  fi
  if [ -s "$work/said" ]; then echo "FAIL: 8x$rows: the generator printed: $(cat "$work/said")"; status=1; fi
  got=$({ grep ' fallback$' "$out" || true; } | sed 's|.*// \([0-9A-F][0-9A-F]\) .*|\1|' | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$want" ]; then
    echo "FAIL: 8x$rows: fallback glyphs for codes '$got', expected '$want'"; status=1
  else
    echo "8x$rows: $(echo $got | wc -w) fallback glyphs (${got:-none})"
  fi
done
exit $status
