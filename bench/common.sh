# Shared set-up of the benchmarks, sourced from the repository's root with $build set: an optimised
# tree with the tools, the delivery-layout test files, and helpers that time a command (hyperfine),
# count what it read, wrote, opened and synced (strace), and take its peak memory.
# Leaves bin, work, root and the functions below for the caller.
#
# Exit status of every script: 0 every goal met, 1 some goal missed, 2 a figure could not be taken
# (a tool missing, a command that failed): a figure that was not taken is never shown as met.

# Fails at once when a tool a figure depends on is missing, rather than printing a row without it.
need() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "bench: $tool missing: run scripts/deps.sh bench" >&2; exit 2; }
  done
}
need hyperfine strace cmake

# SMOKE=1: one run of every command on a tiny fixture, to prove the scripts still work (seconds,
# for CI); its figures are no measurement and its goals are not judged.
smoke=${SMOKE:-0}

root=$PWD
bench_targets=(mxfxmp_host mxfxmp_plugin mxfxmp-fixture mxfxmp-measure mxfxmp-diffspans mxfxmp-klvmap
               mxfxmp_dictionaries)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ "$smoke" = 1 ] && [ -f "$build/CMakeCache.txt" ]; then
  # An existing tree (CI's) keeps its own build type: only the benchmark tools are added.
  cmake -S . -B "$build" -DMXFXMP_BENCH=ON >/dev/null || exit 2
else
  # RelWithDebInfo by default: optimised as shipped, with the symbols perf and strace -k need.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_COMPILER="${CXX:-g++}" -DCMAKE_C_COMPILER="${CC:-gcc}" -DMXFXMP_BENCH=ON "${launcher[@]}" >/dev/null || exit 2
fi
cmake --build "$build" -j "${JOBS:-4}" --target "${bench_targets[@]}" >/dev/null || { echo "bench: build failed" >&2; exit 2; }

bin=$(realpath "$build")/bin
work=$(realpath "$build")/bench
mkdir -p "$work"
runs=${RUNS:-10}
warmup=${WARMUP:-2}
[ "$smoke" = 1 ] && runs=1 warmup=0
# The project's shared folder (delivery and interop files) sits beside the clone; a worktree one
# level further down finds it one level up. SHARED=path overrides.
shared=${SHARED:-}
if [ -z "$shared" ]; then
  for shared in "$root/../shared" "$root/../../shared" ""; do [ -d "$shared" ] && break; done
fi
delivery_file=$shared/delivery/h_ukdpp_default_reserve_2parts.mxf

field() { sed -n "s/.*\<$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# The layouts of real deliveries the fixture writer knows (tests/fixtures/README.md): "delivery" is
# the reserve after the header metadata with the index in the footer, the others vary one thing.
layouts=(delivery kag512 bodies single-pass both-copies)

# Benchmark targets: SIZE[:LAYOUT] (1GiB, 4GiB:kag512: a delivery-layout fixture of that much
# essence), "delivery" (the real delivery file beside the project), "all" (every layout at 1 GiB
# and 4 GiB, then the delivery file), or a path. Expands "all" into the list.
expand_targets() {
  local t l
  for t; do
    if [ "$t" = all ]; then
      for size in 1GiB 4GiB; do for l in "${layouts[@]}"; do echo "$size:$l"; done; done
      echo delivery
    else
      echo "$t"
    fi
  done
}

# The file a benchmark target names, written once (sparse) for a fixture; prints its absolute path.
target_file() {
  case $1 in
    [0-9]*[KMGT]iB | [0-9]*[KMGT]iB:*)
      local size=${1%%:*} layout=delivery preset
      [[ $1 == *:* ]] && layout=${1#*:}
      [[ " ${layouts[*]} " == *" $layout "* ]] ||
        { echo "bench: unknown layout '$layout' (one of: ${layouts[*]})" >&2; return 1; }
      preset=delivery
      [ "$layout" = delivery ] || preset=delivery-$layout
      local f=$work/${preset}_$size.mxf
      if [ ! -s "$f" ]; then
        echo "writing $f" >&2
        "$bin/mxfxmp-fixture" "$f.part" --preset "$preset" --size "$size" --quiet && mv "$f.part" "$f" ||
          { echo "bench: the fixture writer failed on $1" >&2; return 1; }
      fi
      echo "$f" ;;
    delivery)
      [ -s "$delivery_file" ] || { echo "bench: $delivery_file not found" >&2; return 1; }
      realpath "$delivery_file" ;;
    *)
      [ -s "$1" ] || { echo "bench: $1 not found" >&2; return 1; }
      realpath "$1" ;;
  esac
}

# A describing line of a file's layout, from a plain KLV walk.
describe_layout() {
  local map header
  map=$("$bin/mxfxmp-klvmap" "$1")
  header=$(grep -m1 'kind=header' <<<"$map")
  printf '%s bytes, %s partitions, header metadata %s bytes + %s bytes of fill (HeaderByteCount %s), RIP %s\n' \
    "$(field size "$(tail -1 <<<"$map")")" "$(grep -c '^partition=' <<<"$map")" "$(field metadata "$header")" \
    "$(field fill "$header")" "$(field hbc "$header")" "$(field rip "$(tail -1 <<<"$map")")"
}

# Median seconds of a command over $runs runs after $warmup (2) warm-up runs. Extra hyperfine options
# (--prepare ...) go before "--".
median_seconds() {
  local opts=()
  while [ "$1" != "--" ]; do opts+=("$1"); shift; done
  shift
  local csv=$work/hyperfine.csv
  if ! hyperfine -N --style none --warmup "$warmup" --runs "$runs" "${opts[@]}" --export-csv "$csv" \
    -- "$(printf '%q ' "$@")" >"$work/hyperfine.log" 2>&1; then
    # Shown on the terminal, and the figure becomes "n/a", which no goal takes as met.
    echo "bench: FAILED to time: $* -- $(tail -2 "$work/hyperfine.log" | tr '\n' ' ')" >&2
    echo "failed" >>"$work/failures"
    echo "nan"
    return
  fi
  # command,mean,stddev,median,...
  awk -F, 'NR == 2 { print $4 }' "$csv"
}

# The median of numbers given as arguments; "nan" when one is not a number.
median_of() {
  local v
  for v; do is_number "$v" || { echo nan; return; }; done
  printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'
}

# What one run of a command did to the MXF file $1 and to everything else (bench/iotrace.awk).
trace_io() {
  local mxf=$1; shift
  local trace=$work/trace.txt
  strace -f -ttt -T -k -y -qq -s 0 -o "$trace" \
    -e trace=open,openat,read,pread64,readv,preadv,preadv2,write,pwrite64,writev,pwritev,pwritev2,fsync,fdatasync,sync_file_range,unlink,unlinkat,rename,renameat,renameat2 \
    "$@" >"$work/trace.stdout" 2>"$work/trace.stderr"
  local status=$?
  [ "$status" = 0 ] || echo "failed" >>"$work/failures"
  printf 'status=%d ' "$status"
  awk -v mxf="$mxf" -f "$root/bench/iotrace.awk" "$trace"
}

# Peak resident memory (KiB) over three runs.
peak_kib() {
  local m
  m=$("$bin/mxfxmp-measure" --runs 3 -- "$@" 2>/dev/null)
  [ "$(field status "$m")" = 0 ] || { echo "bench: FAILED: $*" >&2; echo failed >>"$work/failures"; echo nan; return; }
  field maxrss_kib "$m"
}

# A figure is a plain decimal number; "nan" (a failed timing), "n/a" and empty are not, and no
# goal takes them as met (awk would compare a NaN as true).
is_number() { [[ $1 =~ ^[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?$ ]]; }
# Two decimals below 10, so that a ratio just past a goal does not print as the goal itself.
ratio() {
  if is_number "$1" && is_number "$2"; then
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf (a / b < 10 ? "%.2f" : "%.1f"), a / b; else print "n/a" }'
  else
    echo n/a
  fi
}
ms() { if is_number "$1"; then awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; else echo n/a; fi; }
kib() { if is_number "$1"; then awk -v b="$1" 'BEGIN { printf "%.1f KiB", b / 1024 }'; else echo n/a; fi; }
mib() { if is_number "$1"; then awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; else echo n/a; fi; }
at_least() { is_number "$1" && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
at_most() { is_number "$1" && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
# Goals on ratios are judged on the unrounded quotient: 2.004x is not "within 2x".
ratio_at_least() { is_number "$1" && is_number "$2" && awk -v a="$1" -v b="$2" -v k="$3" 'BEGIN { exit !(b > 0 && a / b >= k) }'; }
ratio_at_most() { is_number "$1" && is_number "$2" && awk -v a="$1" -v b="$2" -v k="$3" 'BEGIN { exit !(b > 0 && a / b <= k) }'; }

# One row of a figures table: what, ours, peer, ratio, goal, met|MISS|"" (no goal)|a reason the
# figure cannot be taken here. Every row also goes into the summary of all targets ($target_label).
missed=0
target_label=
: >"$work/summary.tsv"
: >"$work/failures"
row() {
  local verdict=${6:-}
  [ "$smoke" = 1 ] && [ "$verdict" = MISS ] && verdict="(smoke)"
  printf '  %-44s %-14s %-34s %-10s %-26s %s\n' "$1" "$2" "$3" "$4" "$5" "$verdict"
  [ "$verdict" != MISS ] || missed=$((missed + 1))
  if [ -n "$target_label" ] && [ "$1" != figure ]; then
    local cell=$2
    [ -n "$4" ] && cell="$4 ($2 vs $3)"
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$target_label" "$cell" "$5" "$verdict" >>"$work/summary.tsv"
  fi
}
verdict() { if "$@"; then echo met; else echo MISS; fi; }
header_row() { row figure mxfxmp peer ratio goal ""; }

# Every figure of every target as one markdown table (figures down, targets across), for the
# README: a missed goal shows as "MISS" in its cell; a goal that differs between targets is given
# in each cell.
summary_table() {
  [ -s "$work/summary.tsv" ] || return 0
  echo
  echo "Summary (markdown):"
  echo
  awk -F'\t' '
    !($2 in seenT) { seenT[$2] = 1; targets[++nt] = $2 }
    !($1 in seenF) { seenF[$1] = 1; figs[++nf] = $1; goal[$1] = $4 }
    { cell[$1, $2] = $3; g[$1, $2] = $4; v[$1, $2] = $5; if ($4 != goal[$1]) varies[$1] = 1 }
    END {
      line = "| figure |"; rule = "|---|"
      for (i = 1; i <= nt; i++) { line = line " " targets[i] " |"; rule = rule "---|" }
      print line " goal |"; print rule "---|"
      for (f = 1; f <= nf; f++) {
        name = figs[f]; sub(/^  /, "- ", name)
        line = "| " name " |"
        for (i = 1; i <= nt; i++) {
          k = figs[f] SUBSEP targets[i]
          c = (k in cell) ? cell[k] : ""
          if (varies[figs[f]] && g[k] != "") c = c " (goal " g[k] ")"
          if (v[k] == "MISS") c = c " MISS"
          else if (v[k] ~ /^\(/) c = c " " v[k]
          else if (v[k] != "" && v[k] != "met") c = c " (" v[k] ")"
          line = line " " c " |"
        }
        print line " " (varies[figs[f]] ? "per file" : goal[figs[f]]) " |"
      }
    }' "$work/summary.tsv"
}

# The last line of every script and its exit status (see the top of this file).
finish() {
  summary_table
  echo
  local failures
  failures=$(wc -l <"$work/failures")
  if [ "$failures" -gt 0 ]; then
    echo "$failures figure(s) could not be taken (see FAILED above); $missed goal(s) missed"
    exit 2
  fi
  if [ "$smoke" = 1 ]; then echo "smoke run: every figure taken (goals not judged)"; exit 0; fi
  if [ "$missed" -eq 0 ]; then echo "all goals met"; exit 0; fi
  echo "$missed goal(s) missed"
  exit 1
}

machine_line() {
  printf 'machine: %s, %s cores, %s; %s\n' "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)" "$(nproc)" \
    "$(uname -sr)" "$(date -u '+%Y-%m-%d %H:%M UTC')"
}

# What the plug-in counts of itself when MXFXMP_STATS=FILE is set: the sum of every "KEY=N" of
# the "mxfxmp-stats" lines it appended to FILE (one per session), for KEY metadata-parses, opens,
# bytes-read and checks; "n/a" for a count the plug-in does not make. A plug-in that only prints
# "mxfxmp-session: ..." on stderr under MXFXMP_SESSION_STATS (older builds) is counted from that.
plugin_stats() {
  local stats=$work/stats.txt
  rm -f "$stats"
  MXFXMP_STATS=$stats MXFXMP_SESSION_STATS=1 "$@" >/dev/null 2>"$work/stats.stderr" ||
    { echo "bench: FAILED: $*" >&2; echo failed >>"$work/failures"; }
  [ -s "$stats" ] || grep '^mxfxmp-session:' "$work/stats.stderr" >"$stats"
  local key
  for key in metadata-parses opens bytes-read checks; do
    printf '%s=%s ' "$key" "$( [ -s "$stats" ] && grep -o "\<$key=[0-9]*" "$stats" |
      awk -F= '{ n += $2; seen = 1 } END { if (seen) print n; else print "n/a" }' || echo n/a)"
  done
  echo
}

# COUNT copies of one file in a fresh folder under $work, each a file of its own (for commands
# that handle a file named twice, hard links included, once); fills the array `files`. Takes
# COUNT times the file's size on disk: remove "$work/many" after.
file_copies() {
  local count=$1 source=$2 dir=$work/many i
  [ -s "$source" ] || { echo "bench: $source not found (set FILE=...)" >&2; exit 2; }
  rm -rf "$dir" && mkdir -p "$dir" || exit 2
  files=()
  for i in $(seq -f '%04g' 1 "$count"); do
    cp "$source" "$dir/f$i.mxf" || exit 2
    files+=("$dir/f$i.mxf")
  done
}

# COUNT hard links to one file in a fresh folder under $work (the page cache holds one copy, so
# every tool reads the same warm bytes); fills the array `files`.
link_copies() {
  local count=$1 source=$2 dir=$work/many i
  [ -s "$source" ] || { echo "bench: $source not found (set FILE=...)" >&2; exit 2; }
  rm -rf "$dir" && mkdir -p "$dir" && cp "$source" "$dir/source.mxf" || exit 2
  files=()
  for i in $(seq -f '%04g' 1 "$count"); do
    ln "$dir/source.mxf" "$dir/f$i.mxf" || exit 2
    files+=("$dir/f$i.mxf")
  done
}
