#!/usr/bin/env bash
# The manual pages render without a warning, and the batch tool's page names every option
# that the tool's own help of each command lists.
# Usage: man-pages-test.sh MAN-FOLDER RXM5620-CLI
set -uo pipefail
dir=$1 cli=$2
status=0
for page in rxm5620 rxm5620-cli rxm5620-sim; do
  file=$dir/$page.1.gz
  [[ -f $file ]] || { echo "$file is missing"; status=1; continue; }
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>&1 >/dev/null)
  [[ -z $warnings ]] || { echo "$page(1) renders with warnings:"; echo "$warnings"; status=1; }
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q '^NAME' || { echo "$page(1) has no NAME"; status=1; }
done
text=$(MANWIDTH=200 man -l "$dir/rxm5620-cli.1.gz" 2>/dev/null)
for command in read show report export record serve; do
  grep -q "^       $command " <<<"$text" || { echo "rxm5620-cli(1) lacks the command $command"; status=1; }
  for option in $("$cli" "$command" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
    grep -qF -- "$option" <<<"$text" || { echo "rxm5620-cli(1) lacks $command $option"; status=1; }
  done
done
exit $status
