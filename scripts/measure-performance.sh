#!/usr/bin/env bash
# Whole-process measurements of a release build, printed as Markdown tables: the command
# line's start on a tiny file and its reading of a large generated LMK file (time,
# throughput, peak memory), and the window showing 24- and 100-megapixel JPEG photos beside
# feh and djpeg when they are installed (time to shown, peak memory). Builds nothing: build
# the release tree first, e.g.
#   cmake --build build/release -j2 --target morvex2-cli make_bench_lmk Morvex2 bench_make_photo
# Usage: scripts/measure-performance.sh [RELEASE_BUILD_DIR]   (default build/release)
set -euo pipefail

BUILD_DIR=${1:-build/release}
CLI="$BUILD_DIR/cli/morvex2-cli"
MAKE_LMK="$BUILD_DIR/bench/make_bench_lmk"
WINDOW="$BUILD_DIR/workspace/Morvex2"
MAKE_PHOTO="$BUILD_DIR/bench/bench_make_photo"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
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
  [[ -x "$WINDOW" ]] || die "$WINDOW not found: build the Morvex2 target of $BUILD_DIR"
  [[ -x "$MAKE_PHOTO" ]] || die "$MAKE_PHOTO not found: build the bench_make_photo target"
  command -v xvfb-run >/dev/null || die "xvfb-run is needed to show the window"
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

# ---- Large photographs in the window, beside feh and the bare decoder djpeg.

# Runs inside xvfb-run: one table row per program on the photo $1 (width $2, height $3), each
# the median of five runs. The window quits as soon as it has painted the photo
# (MORVEX_QUIT_WHEN_SHOWN), feh after showing its only slide.
images_rows() {
  local photo=$1 w=$2 h=$3 r feh_s="" ratio="" target
  local decoded_mib=$((w * h * 3 / 1048576))
  median_run() {
    local _
    for _ in 1 2 3 4 5; do run_measured "$@"; done | sort -g | sed -n 3p
  }
  if command -v djpeg >/dev/null; then
    r=$(median_run djpeg -outfile /dev/null "$photo")
    images_row "${w}×${h}" "djpeg (bare decode)" "$r" ""
  fi
  if command -v feh >/dev/null; then
    r=$(median_run feh --scale-down --on-last-slide quit --slideshow-delay 0.01 "$photo")
    feh_s=${r% *}
    images_row "${w}×${h}" "feh --scale-down" "$r" ""
  fi
  r=$(XDG_DATA_HOME="$TMP_DIR/home" QT_QPA_PLATFORM=xcb MORVEX_QUIT_WHEN_SHOWN=1 \
    median_run "$WINDOW" "$photo")
  [[ -n "$feh_s" ]] && ratio=$(awk -v a="${r% *}" -v b="$feh_s" 'BEGIN { printf "%.2f× feh", a / b }')
  if ((w * h >= 50000000)); then
    target="≤ 1.5× feh; peak ≤ $((decoded_mib * 3 / 2 + 100)) MiB"
  else
    target="≤ 0.5 s"
  fi
  images_row "${w}×${h}" "Morvex2" "$r" "$ratio" "$target"
}

# | image | program | seconds | peak MiB | ratio | target |, from "seconds kib".
images_row() {
  printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$2" \
    "$(awk -v t="${3% *}" 'BEGIN { printf "%.2f", t }')" "$((${3#* } / 1024))" "$4" "${5:-}"
}

# Time from start to the photo painted, and peak memory, on JPEGs made from a real photo.
measure_images() {
  local source="$ROOT/examples/specimen1.png" f size w h
  for f in "$ROOT"/../shared/realworld/otolith_sulcus/*.jpg; do
    [[ -f "$f" ]] && source=$f && break
  done
  mkdir -p "$TMP_DIR/home"
  echo
  echo "| Photo | Program | Time to shown (s) | Peak (MiB) | Ratio | Target |"
  echo "|---|---|---|---|---|---|"
  for size in "6000 4000" "12000 8400"; do
    read -r w h <<<"$size"
    "$MAKE_PHOTO" "$source" "$w" "$h" "$TMP_DIR/photo-$w.jpg" || die "cannot make the photo"
    # The rows are measured by this script itself, started again under the X server.
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --rows-under-x "$BUILD_DIR" "$TMP_DIR" \
      "$TMP_DIR/photo-$w.jpg" "$w" "$h"
  done
}

main() {
  check_tools
  TMP_DIR=$(mktemp -d)
  trap 'rm -rf "$TMP_DIR"' EXIT
  echo "| Measurement | Value | Target |"
  echo "|---|---|---|"
  measure_cli
  measure_reader
  measure_images
}

if [[ "${1:-}" == --rows-under-x ]]; then
  BUILD_DIR=$2 TMP_DIR=$3
  WINDOW="$BUILD_DIR/workspace/Morvex2"
  images_rows "$4" "$5" "$6"
  exit 0
fi
main "$@"
