#!/usr/bin/env bash
# Prints the fenced code block of a Markdown file whose first line is
# exactly the given line (such as "// host.cpp"), that first line included,
# so that a test compiles or runs the code a page shows. Fails when the page
# has no such block.
# Usage: extract-code-block.sh MARKDOWN_FILE FIRST_LINE
set -euo pipefail
awk -v first="$2" '
  /^```/ { if (inBlock) { if (printing) { found = 1; exit } inBlock = 0; printing = 0 } else { inBlock = 1; atStart = 1 } next }
  inBlock && atStart { atStart = 0; printing = ($0 == first) }
  printing { print }
  END { exit found ? 0 : 1 }
' "$1" || { echo "extract-code-block.sh: no block beginning with \"$2\" in $1" >&2; exit 1; }
