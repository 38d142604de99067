#!/usr/bin/env bash
# Whole-process measurements of a release build, printed as a Markdown table: the command
# line's start on a tiny file and its reading of a large generated LMK file (time,
# throughput, peak memory). Builds nothing: build the release tree first, e.g.
#   cmake --build build/release -j2 --target morvex2-cli make_bench_lmk
# Usage: scripts/measure-performance.sh [RELEASE_BUILD_DIR]   (default build/release)
set -euo pipefail

BUILD_DIR=${1:-build/release}
CLI="$BUILD_DIR/cli/morvex2-cli"
MAKE_LMK="$BUILD_DIR/bench/make_bench_lmk"
BIG_SPECIMENS=182000  # about 94 MB of the benchmark data set
TMP_DIR=""

die() {
  echo "measure-performance: $*" >&2
  exit 1
}

check_tools() {
  [[ -x "$CLI" ]] || die "$CLI not found: build the morvex2-cli target of $BUILD_DIR"
  [[ -x "$MAKE_LMK" ]] || die "$MAKE_LMK not found: build the make_bench_lmk target of $BUILD_DIR"
  [[ -x /usr/bin/time ]] || die "/usr/bin/time is needed for the peak memory"
}

now_ns() { date +%s%N; }

# Runs a command with its output thrown away; prints "wall_seconds peak_rss_kb". A failing
# command stops the script with its messages.
run_measured() {
  local start end
  start=$(now_ns)
  if ! /usr/bin/time -f "%M" -o "$TMP_DIR/time" "$@" >/dev/null 2>"$TMP_DIR/stderr"; then
    cat "$TMP_DIR/stderr" >&2
    die "failed: $*"
  fi
  end=$(now_ns)
  awk -v ns=$((end - start)) -v kb="$(tail -n 1 "$TMP_DIR/time")" \
    'BEGIN { printf "%.4f %d\n", ns / 1e9, kb }'
}

# The median of the numbers on stdin.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }

# Start-up and a tiny file: what a user waits for on every small command.
measure_cli() {
  local tiny="$TMP_DIR/tiny.lmk" _
  printf 'LM=3\n1 2\n3 4\n5 6\nID=a\n' >"$tiny"
  for _ in 1 2 3 4 5; do run_measured "$CLI" info "$tiny"; done | awk '{ print $1 }' | median \
    >"$TMP_DIR/tiny_wall"
  row "\`info\` on a tiny file, wall time (median of 5)" "$(awk '{ printf "%.3f s", $1 }' \
    "$TMP_DIR/tiny_wall")" "≤ 0.03 s"
}

# The LMK reader in a whole process on a large file: time, throughput and peak memory. The
# peak should be the text and the data model read from it, and little else.
measure_reader() {
  local big="$TMP_DIR/big.lmk" size wall kb model
  "$MAKE_LMK" "$big" "$BIG_SPECIMENS"
  size=$(stat -c %s "$big")
  model=$("$MAKE_LMK" --model "$big")
  cat "$big" >/dev/null  # in the page cache, so that the disk is not measured
  read -r wall kb < <(run_measured "$CLI" info "$big")
  row "\`info\` on a $(awk -v b="$size" 'BEGIN { printf "%.1f MB", b / 1e6 }') file, wall time" \
    "$(awk -v t="$wall" 'BEGIN { printf "%.3f s", t }')" ""
  row "\`info\` on the large file, throughput" \
    "$(awk -v b="$size" -v t="$wall" 'BEGIN { printf "%.0f MB/s", b / 1e6 / t }')" ""
  row "\`info\` on the large file, peak RSS" \
    "$(awk -v k="$kb" 'BEGIN { printf "%.1f MB", k * 1024 / 1e6 }')" ""
  row "peak RSS / file size" "$(awk -v k="$kb" -v b="$size" 'BEGIN { printf "%.2f", k * 1024 / b }')" ""
  row "data model of the large file (heap after reading)" \
    "$(awk -v m="$model" 'BEGIN { printf "%.1f MB", m / 1e6 }')" ""
  row "(peak RSS − data model) / file size" \
    "$(awk -v k="$kb" -v m="$model" -v b="$size" 'BEGIN { printf "%.2f", (k * 1024 - m) / b }')" \
    "≤ 1.3"
}

main() {
  check_tools
  TMP_DIR=$(mktemp -d)
  trap 'rm -rf "$TMP_DIR"' EXIT
  echo "| Measurement | Value | Target |"
  echo "|---|---|---|"
  measure_cli
  measure_reader
}

main "$@"
