#!/usr/bin/env bash
# Recomputes the four wheel files, proves them, and only then puts them into data/.
# Usage: bash tools/wheelopt/regenerate.sh <builddir>
# Environment: WHEEL_THREADS (default: all cores), WHEEL_EFFORT (default: the tool's own).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

cmake --build "$build" --target wheelopt wheels_test

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(--out "$out" --threads "${WHEEL_THREADS:-$(nproc)}")
if [ -n "${WHEEL_EFFORT:-}" ]; then args+=(--effort "$WHEEL_EFFORT"); fi
"$build/tools/wheelopt/wheelopt" "${args[@]}" | tee "$build/wheel-sizes.md"

VELMORA_WHEEL_DIR="$out" QT_QPA_PLATFORM=offscreen "$build/tests/wheels/wheels_test"
for f in Xuanzhuanjb Xuanzhuancj XuanzhuanDT XuanzhuanF6; do
  cp "$out/$f" "$root/data/$f"
done
echo "Wheel files written to $root/data; sizes in $build/wheel-sizes.md"
