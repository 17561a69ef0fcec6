#!/usr/bin/env bash
# The service unit of rxm5620-cli serve through systemd-analyze verify, its ExecStart
# pointed at the built tool; skipped where systemd-analyze is missing.
set -euo pipefail
unit=$1 cli=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze missing: skipped"
  exit 0
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sed "s|^ExecStart=/usr/bin/rxm5620-cli |ExecStart=$cli |" "$unit" >"$dir/rxm5620-serve@.service"
cp "$dir/rxm5620-serve@.service" "$dir/rxm5620-serve@bench1.service"
grep -q "^ExecStart=$cli serve --config /etc/rxm5620/%i.conf$" "$dir/rxm5620-serve@bench1.service"
out=$(cd "$dir" && SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no \
  "$dir/rxm5620-serve@bench1.service" 2>&1 || true)
# Complaints about this unit, not about the host's own units.
if grep "rxm5620-serve" <<<"$out"; then
  exit 1
fi
echo "verified"
