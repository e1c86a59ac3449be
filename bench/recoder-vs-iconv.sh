#!/usr/bin/env bash
# Compares recoder with glibc iconv and ICU uconv on large generated files,
# side by side in one run: wall time and CPU time (user + system), both to the
# millisecond, peak memory (maximum resident set) from /usr/bin/time, and
# whether recoder's output is byte-identical to each tool's. A plain copy of
# the input (cat) is timed too, as the floor no converter can beat, and
# recoder's wall time is printed as a ratio to it and to the faster tool. Each pair runs every tool `runs` times, the tools taking
# turns, and the medians are reported (peak memory: the largest seen).
#
# Usage: bench/recoder-vs-iconv.sh [recoder] [size_mb] [work_dir] [runs]
#   recoder   the built program (default build/bin/recoder)
#   size_mb   size of each generated input in MB (default 100)
#   work_dir  where inputs and outputs go (default: a fresh temp folder, removed at the end)
#   runs      runs of each tool per pair, at least 3 (default 9)
#
# Inputs: Latin-1 text (bytes 0x20-0x7E and 0xA0-0xFF), the same text in
# UTF-8, multilingual UTF-8 (Latin, Greek, Cyrillic, CJK, emoji), and Japanese
# text in Shift_JIS and in UTF-8. The Japanese text avoids 0x5C and 0x7E as
# single bytes, where glibc and ICU read and write Shift_JIS differently.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bench/recoder-vs-iconv.sh [recoder] [size_mb] [work_dir] [runs]
  recoder   the built program (default build/bin/recoder)
  size_mb   size of each generated input in MB (default 100)
  work_dir  where inputs and outputs go (default: a fresh temp folder, removed at the end)
  runs      runs of each tool per pair, at least 3 (default 9)
USAGE
}
# The usage on standard error and status 2, after the reason.
bad_usage() {
  echo "recoder-vs-iconv: $1" >&2
  usage >&2
  exit 2
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) bad_usage "unknown option '$1'" ;;
esac
(( $# <= 4 )) || bad_usage "too many arguments"
[[ ${2:-100} =~ ^[1-9][0-9]*$ ]] || bad_usage "size_mb must be a whole number of MB, not '$2'"
[[ ${4:-9} =~ ^[0-9]+$ ]] && (( ${4:-9} >= 3 )) || bad_usage "runs must be a number, at least 3, not '$4'"

cd "$(dirname "$0")/.."
recoder=$(realpath "${1:-build/bin/recoder}")
size_mb=${2:-100}
runs=${4:-9}
if [[ -n "${3:-}" ]]; then
  work=$3
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
for tool in "$recoder" iconv uconv /usr/bin/time python3; do
  command -v "$tool" >/dev/null ||
    { echo "missing: $tool (bash scripts/setup.sh bench installs uconv and /usr/bin/time)" >&2; exit 2; }
done

# Writes about `size_mb` MB of whole repetitions of the UTF-8 text $2, encoded
# as $3, to $1 (so the file ends on a character boundary).
generate() {
  python3 - "$1" "$2" "$3" "$size_mb" <<'PY'
import sys
path, text, encoding, size_mb = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
unit = text.encode(encoding)
repetitions = max(1, size_mb * 1000 * 1000 // len(unit))
per_write = max(1, (1 << 20) // len(unit))
with open(path, "wb") as out:
    while repetitions > 0:
        count = min(per_write, repetitions)
        out.write(unit * count)
        repetitions -= count
PY
}

latin_text="Größere Äpfel, café, niño, Blåbærgrød, 25 °C, ½ price, © 2024, ± 0.5, £ 10. The quick brown fox jumps over the lazy dog 0123456789!
"
multilingual_text="English text, français é, Ελληνικά, Русский текст, 日本語のテキスト, 中文文本, 한국어, emoji 😀🎉.
"
japanese_text="日本語の文章です。カタカナとひらがな、漢字を含みます。ソフトウェア表示。東京都千代田区。
"

echo "Generating ${size_mb} MB inputs in $work ..."
generate "$work/latin1.txt" "$latin_text" latin-1
generate "$work/utf8-latin.txt" "$latin_text" utf-8
generate "$work/utf8-multi.txt" "$multilingual_text" utf-8
generate "$work/sjis.txt" "$japanese_text" shift_jis
generate "$work/utf8-japanese.txt" "$japanese_text" utf-8
# name | input | recoder source | recoder target | iconv from | iconv to | uconv from | uconv to | ICU needed
pairs=(
  "Latin-1 -> UTF-8|latin1.txt|ISO_8859-1:1987|UTF-8|ISO-8859-1|UTF-8|ISO-8859-1|UTF-8|no"
  "UTF-8 -> Latin-1|utf8-latin.txt|UTF-8|ISO_8859-1:1987|UTF-8|ISO-8859-1|UTF-8|ISO-8859-1|yes"
  "UTF-8 -> UTF-16LE|utf8-multi.txt|UTF-8|UTF-16LE|UTF-8|UTF-16LE|UTF-8|UTF-16LE|no"
  "Latin-1 -> windows-1252|latin1.txt|ISO_8859-1:1987|windows-1252|ISO-8859-1|CP1252|ISO-8859-1|windows-1252|no"
  "Shift_JIS -> UTF-8|sjis.txt|Shift_JIS|UTF-8|SHIFT_JIS|UTF-8|Shift_JIS|UTF-8|yes"
  "UTF-8 -> Shift_JIS|utf8-japanese.txt|UTF-8|Shift_JIS|UTF-8|SHIFT_JIS|UTF-8|Shift_JIS|yes"
  "UTF-8 -> UTF-8|utf8-multi.txt|UTF-8|UTF-8|UTF-8|UTF-8|UTF-8|UTF-8|no"
)

# Runs a command under /usr/bin/time with its output thrown away and its
# errors in $work/stderr.txt; prints "wall cpu peak_kib": the wall time from
# the spawn to the reap and the CPU time (user + system, from the kernel's
# accounting of the reaped process) in seconds to the millisecond, and the
# peak resident set from /usr/bin/time (whose own figures are rounded to
# 10 ms). Fails when the command does.
cat >"$work/measure.py" <<'PY'
import os, sys, time
stats_path, stderr_path, command = sys.argv[1], sys.argv[2], sys.argv[3:]
actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
           (os.POSIX_SPAWN_OPEN, 2, stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)]
start = time.perf_counter()
pid = os.posix_spawn("/usr/bin/time", ["/usr/bin/time", "-o", stats_path, "-f", "%M"] + command, os.environ,
                     file_actions=actions)
_, status, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    sys.exit(1)
with open(stats_path) as stats:
    peak_kib = int(stats.read().split()[-1])
sys.stdout.write("%.3f %.3f %d" % (wall, usage.ru_utime + usage.ru_stime, peak_kib))
PY
measure() {
  python3 "$work/measure.py" "$work/time.txt" "$work/stderr.txt" "$@" ||
    { echo "failed: $*" >&2; cat "$work/stderr.txt" >&2; exit 1; }
}

# Removes the output file $2, then runs measure on the command after $2 and adds
# its line to the file $1: the removal stays out of the timing, so no run pays
# for truncating the previous run's output.
record() {
  local file=$1 output=$2
  shift 2
  rm -f "$output"
  measure "$@" >>"$file"
  echo >>"$file"
}

# Prints the median of the numbers read, one a line.
median() { sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }

# Summarises a file of "wall cpu peak_kib" lines: prints the median wall, the
# median cpu and the largest peak.
summarise() {
  echo "$(cut -d' ' -f1 "$1" | median) $(cut -d' ' -f2 "$1" | median) $(cut -d' ' -f3 "$1" | sort -n | tail -1)"
}

same() { cmp -s "$1" "$2" && echo yes || echo NO; }

printf '\n%-24s %-8s %8s %8s %10s %14s\n' "pair" "tool" "wall s" "cpu s" "peak KiB" "same bytes"
echo "(medians of $runs runs, tools taking turns; peak: the largest)"
for entry in "${pairs[@]}"; do
  IFS='|' read -r name input rs rt if it uf ut icu <<<"$entry"
  in=$work/$input
  env -i "$recoder" -s "$rs" -t "$rt" "$in" "$work/out-recoder" 2>"$work/stderr.txt" ||
    { echo "recoder failed on $name:" >&2; cat "$work/stderr.txt" >&2; exit 1; }
  : >"$work/runs-recoder"; : >"$work/runs-iconv"; : >"$work/runs-uconv"; : >"$work/runs-cat"
  for ((run = 0; run < runs; run++)); do
    record "$work/runs-recoder" "$work/out-recoder" env -i "$recoder" -s "$rs" -t "$rt" "$in" "$work/out-recoder"
    record "$work/runs-iconv" "$work/out-iconv" iconv -f "$if" -t "$it" -o "$work/out-iconv" "$in"
    record "$work/runs-uconv" "$work/out-uconv" uconv --callback substitute -f "$uf" -t "$ut" -o "$work/out-uconv" "$in"
    record "$work/runs-cat" "$work/out-cat" sh -c 'cat "$1" >"$2"' copy "$in" "$work/out-cat"
  done
  read -r rw rc rm <<<"$(summarise "$work/runs-recoder")"
  read -r iw ic im <<<"$(summarise "$work/runs-iconv")"
  read -r uw uc um <<<"$(summarise "$work/runs-uconv")"
  read -r cw cc cm <<<"$(summarise "$work/runs-cat")"
  vs_iconv=$(same "$work/out-recoder" "$work/out-iconv")
  vs_uconv=$(same "$work/out-recoder" "$work/out-uconv")
  printf '%-24s %-8s %8s %8s %10s %14s\n' "$name" recoder "$rw" "$rc" "$rm" "iconv $vs_iconv, uconv $vs_uconv"
  printf '%-24s %-8s %8s %8s %10s\n' "" iconv "$iw" "$ic" "$im"
  printf '%-24s %-8s %8s %8s %10s\n' "" uconv "$uw" "$uc" "$um"
  printf '%-24s %-8s %8s %8s %10s\n' "" "cat" "$cw" "$cc" "$cm"
  faster=$(awk -v i="$iw" -v u="$uw" 'BEGIN { printf "%.3f", i < u ? i : u }')
  ratio=$(awk -v r="$rw" -v f="$faster" 'BEGIN { printf "%.2f", (f > 0 ? r / f : 0) }')
  echo "  recoder / faster tool: ${ratio}x"
  floor_ratio=$(awk -v r="$rw" -v c="$cw" 'BEGIN { printf "%.2f", (c > 0 ? r / c : 0) }')
  echo "  recoder / cat: ${floor_ratio}x"
  if [[ $icu == no ]]; then
    goal=$(awk -v f="$faster" 'BEGIN { printf "%.3f", f / 2 }')
    verdict=$(awk -v r="$rw" -v g="$goal" 'BEGIN { print (r <= g ? "met" : "missed") }')
    echo "  goal (no ICU): wall at most half the faster tool's, ${goal} s: $verdict"
  else
    verdict=$(awk -v r="$rw" -v f="$faster" 'BEGIN { print (r <= f ? "met" : "missed") }')
    echo "  goal (ICU): wall no more than the faster tool's, ${faster} s: $verdict"
  fi
  verdict=$(awk -v m="$rm" 'BEGIN { print (m < 8192 ? "met" : "missed") }')
  echo "  goal: peak memory under 8 MiB: $verdict"
done
