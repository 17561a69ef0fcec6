#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own. From the bottom:
#   platform < model < link, files < platform/ui < link/ui, display < config, record
#   < print < app, cli
# so that the window-free libraries (platform, model, link, files) reach no widget. The
# simulator uses only platform and the model; app and cli do not include each other.
set -euo pipefail
cd "$(dirname "$0")/.."

# The unit of a file: its folder, or its ui/ subfolder, which is a library of its own.
unit() {
  case $1 in
    platform/ui/* | link/ui/*) echo "${1%/*}" ;;
    *) echo "${1%%/*}" ;;
  esac
}

# The layer of a file: a number, or "sim".
layer() {
  case $(unit "$1") in
    platform) echo 0 ;;
    model) echo 10 ;;
    link | files) echo 20 ;;
    platform/ui) echo 25 ;;
    link/ui | display) echo 30 ;;
    config | record) echo 40 ;;
    print) echo 50 ;;
    app | cli) echo 60 ;;
    sim) echo sim ;;
    *) echo none ;;
  esac
}

status=0
while IFS= read -r file; do
  from=$(layer "$file")
  [ "$from" = none ] && continue
  while IFS=: read -r line target; do
    [ -n "$target" ] || continue
    to=$(layer "$target")
    [ "$to" = none ] && continue
    [ "$(unit "$target")" = "$(unit "$file")" ] && continue
    ok=0
    if [ "$from" = sim ]; then
      [ "$to" = 0 ] || [ "$to" = 10 ] && ok=1
    elif [ "$to" != sim ] && [ "$to" -lt "$from" ]; then
      ok=1
    fi
    if [ $ok = 0 ]; then
      echo "$file:$line: includes $target, a layer above or beside it" >&2
      status=1
    fi
  done < <(grep -n -o -E '^#include "[a-z]+/([a-z]+/)?[A-Za-z0-9_]+\.h"' "$file" | sed -E 's/^([0-9]+):#include "(.*)"/\1:\2/')
done < <(git ls-files -co --exclude-standard '*.h' '*.cpp' | grep -E '^(platform|model|display|link|files|config|record|print|app|cli|sim)/')

[ $status = 0 ] && echo "check-layers: every include goes down the layers"
exit $status
