#!/usr/bin/env bash
# Smoke test of the real executable: started in a copy of the built game folder
# (with an argument, which it ignores), it gets SIGTERM once it has drawn its first frames (SDL turns it into a quit)
# and must exit with 0 and nothing on standard error.
# Arguments: the executable, the game folder, the folder of its generated files.
set -euo pipefail
exe=$1
game=$2
generated=$3
if [ -z "${DISPLAY:-}" ]; then
  echo "needs an X server (scripts/test runs one)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -R "$game/." "$dir/"
cp -R "$generated/." "$dir/"
cd "$dir"

timeout -s KILL 120 "$exe" --ignored >"$dir/out.txt" 2>"$dir/err.txt" &
pid=$!
# The context's information block comes before the first frame; then a few
# seconds of frames.
for _ in $(seq 1 600); do
  grep -q "OpenGL version" "$dir/out.txt" && break
  sleep 0.1
done
sleep 3
kill -TERM "$pid"
status=0
wait "$pid" || status=$?

echo "exit status: $status"
echo "--- standard output (tail)"
tail -n 5 "$dir/out.txt"
echo "--- standard error"
cat "$dir/err.txt"
[ "$status" -eq 0 ] && [ ! -s "$dir/err.txt" ]
