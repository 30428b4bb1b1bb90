#!/usr/bin/env bash
# scripts/install-dependencies against stand-ins of apt-get, dpkg and dpkg-query on PATH: a lock
# held by another install is waited for (with a message, up to the limit), every apt-get call
# waits for the dpkg lock itself, and a failure that is not a lock is not retried.
# Usage: install_dependencies_test.sh SCRIPT
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/scripts"
# A copy, so that the scripts it runs beside itself are stand-ins too.
script=$work/scripts/install-dependencies
cp "$1" "$script"
printf '#!/bin/sh\necho "windows-libraries $*" >> "$WORK/calls"\n' > "$work/scripts/windows-libraries"
chmod +x "$work/scripts/windows-libraries"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Each stand-in logs its arguments; `locked` holds how many more calls of it find the lock held.
cat > "$work/bin/apt-get" <<'STAND_IN'
#!/usr/bin/env bash
echo "apt-get $*" >> "$WORK/calls"
if [ -s "$WORK/apt-locked" ] && [ "$(cat "$WORK/apt-locked")" -gt 0 ]; then
  echo $(( $(cat "$WORK/apt-locked") - 1 )) > "$WORK/apt-locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [ -e "$WORK/apt-broken" ]; then echo "E: Unable to locate package nothing-like-it" >&2; exit 100; fi
exit 0
STAND_IN
cat > "$work/bin/dpkg" <<'STAND_IN'
#!/usr/bin/env bash
echo "dpkg $*" >> "$WORK/calls"
[ "$1" = --print-foreign-architectures ] && exit 0
if [ -s "$WORK/dpkg-locked" ] && [ "$(cat "$WORK/dpkg-locked")" -gt 0 ]; then
  echo $(( $(cat "$WORK/dpkg-locked") - 1 )) > "$WORK/dpkg-locked"
  echo "dpkg: error: dpkg frontend lock was locked by another process with pid 4242" >&2
  exit 2
fi
exit 0
STAND_IN
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"  # nothing is installed
printf '#!/bin/sh\necho 0\n' > "$work/bin/id"
chmod +x "$work/bin/"*

run() {  # run LOCK_WAIT APT_LOCKED DPKG_LOCKED [OPTIONS...]
  local wait=$1 apt=$2 dpkg=$3
  shift 3
  rm -f "$work/calls"
  echo "$apt" > "$work/apt-locked"
  echo "$dpkg" > "$work/dpkg-locked"
  status=0
  WORK=$work PATH="$work/bin:$PATH" VANTORY_LOCK_WAIT=$wait bash "$script" "$@" > "$work/out" 2> "$work/err" || status=$?
}

# Held once for apt-get update and once for dpkg --add-architecture: both waited for.
run 60 1 1 --windows
[ $status = 0 ] || fail "a lock held for a while: status $status, $(cat "$work/err")"
[ "$(grep -c 'another package install holds the lock; waiting for it (' "$work/err")" = 2 ] ||
  fail "no message while waiting: $(cat "$work/err")"
[ "$(grep -c '^apt-get .*update' "$work/calls")" = 3 ] || fail "apt-get update not run again: $(cat "$work/calls")"
[ "$(grep -c '^dpkg --add-architecture i386$' "$work/calls")" = 2 ] || fail "dpkg not run again: $(cat "$work/calls")"
grep '^apt-get' "$work/calls" | grep -v -- '-o DPkg::Lock::Timeout=[0-9]' && fail "an apt-get call that does not wait for the dpkg lock"

# A lock held past the limit: the lock's own message, then why it stopped.
run 0 5 0
[ $status = 100 ] || fail "a lock held past the limit: status $status"
grep -q 'still holds the lock after 0 s' "$work/err" || fail "no word on giving up: $(cat "$work/err")"
grep -q '^E: Could not get lock' "$work/err" || fail "apt-get's own message hidden: $(cat "$work/err")"

# Any other failure is not retried.
touch "$work/apt-broken"
run 60 0 0
[ $status = 100 ] || fail "another failure: status $status"
[ "$(wc -l < "$work/calls")" = 1 ] || fail "another failure retried: $(cat "$work/calls")"
grep -q 'waiting' "$work/err" && fail "waited on another failure: $(cat "$work/err")"

[ $failures = 0 ] && echo "install-dependencies waits for locks: ok"
exit $((failures > 0))
