#!/usr/bin/env bash
# Makes a man page from its template: a line `@readme HEADING` becomes the
# body of the README's section of that title (up to the next heading of its
# level or above), its subsections at the man page's second level;
# `@VERSION@` becomes the version. The README is the one text, so a page
# cannot drift from it; a heading that is gone fails the build. The Markdown
# (OUT.md) is then converted by go-md2man into OUT.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: mkman.sh TEMPLATE README VERSION OUT GO-MD2MAN" >&2; exit 2; }
template=$1 readme=$2 version=$3 out=$4 md2man=$5
awk -v readme="$readme" -v version="$version" '
function hlevel(s) { return match(s, /^#+ /) ? RLENGTH - 1 : 0 }
function section(title,   line, fence, lv, base, found, link, text) {
  fence = 0; base = 0; found = 0
  while ((getline line < readme) > 0) {
    if (line ~ /^```/) fence = !fence
    lv = fence ? 0 : hlevel(line)
    if (!found) {
      if (lv > 0 && substr(line, lv + 2) == title) { found = 1; base = lv }
      continue
    }
    if (lv > 0 && lv <= base) break
    if (line ~ /^!\[/) continue                            # pictures
    if (lv > 0) line = "##" substr(line, lv + 1)           # subsections
    while (match(line, /\[[^]]*\]\([^)]*\)/)) {                  # links: their text
      link = substr(line, RSTART, RLENGTH); sub(/\]\(.*/, "", link)
      line = substr(line, 1, RSTART - 1) substr(link, 2) substr(line, RSTART + RLENGTH)
    }
    text = text line "\n"
  }
  close(readme)
  if (!found) { printf "mkman.sh: the README has no section \"%s\"\n", title > "/dev/stderr"; exit 1 }
  sub(/^\n+/, "", text)
  printf "%s", text
}
/^@readme / { section(substr($0, 9)); next }
{ gsub(/@VERSION@/, version); print }
' "$template" > "$out.md"
# go-md2man 2.0.2 breaks the line after a wrapped table cell (T{ ... T}),
# which starts a new row, and wraps only some long cells: rows are put back
# on their line here, and every long cell wrapped.
"$md2man" -in "$out.md" | awk '
  function flush(   n, i, c, cell, out) {
    if (held == "") return
    gsub(/T\}\n\t/, "T}\t", held)
    n = split(held, cell, "\t")
    for (i = 1; i <= n; i++) {
      c = cell[i]
      if (length(c) > 30 && c !~ /\n/) c = "T{\n" c "\nT}"
      out = out (i > 1 ? "\t" : "") c
    }
    print out
    held = ""
  }
  /^\.TS$/ { table = 1; format = 1; print; next }
  table && format { print; if ($0 ~ /\.$/) format = 0; next }
  /^\.TE$/ { flush(); table = 0; print; next }
  table {
    if (held != "" && (inblock || (held ~ /T\}$/ && $0 ~ /^\t/))) held = held "\n" $0
    else { flush(); held = $0 }
    if ($0 ~ /T\{$/) inblock = 1
    if ($0 ~ /^T\}/) inblock = 0
    next
  }
  { print }' > "$out.tmp"
mv "$out.tmp" "$out"
