#!/usr/bin/env bash
# The manual pages as man shows them: no page leaves a space between two
# Chinese characters where its source breaks a line, and each names the others.
set -euo pipefail
pages="$(dirname "$0")/../../docs/man"
status=0
for page in "$pages"/*.1; do
  # Overstrike off, a wide line, so that only the spaces troff itself puts
  # between words are left in a line.
  text=$(preconv "$page" | groff -Tutf8 -man -P-cbou -rLL=400n 2>/dev/null)
  if bad=$(grep -nP '[\x{3000}-\x{303f}\x{3400}-\x{9fff}\x{ff00}-\x{ffef}] +[\x{3000}-\x{303f}\x{3400}-\x{9fff}\x{ff00}-\x{ffef}]' <<<"$text"); then
    echo "$(basename "$page"): a space between two Chinese characters:"
    echo "$bad"
    status=1
  fi
  see_also=$(sed -n '/^SEE ALSO/,/^[A-Z]/p' <<<"$text")
  for other in "$pages"/*.1; do
    [ "$other" = "$page" ] && continue
    name=$(basename "$other" .1)
    if ! grep -q "$name(1)" <<<"$see_also"; then
      echo "$(basename "$page"): SEE ALSO does not name $name(1)"
      status=1
    fi
  done
done
exit $status
