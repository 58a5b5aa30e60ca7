# Shared set-up of the benchmarks, sourced from the repository's root with $build set: a Release
# tree with the tools, the delivery-layout test files, and helpers that time a command (hyperfine),
# count what it read, wrote, opened and synced (strace), and take its peak memory.
# Leaves bin, work, root and the functions below for the caller.

for tool in hyperfine strace mediainfo cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool missing: run scripts/deps.sh bench" >&2; exit 1; }
done

root=$PWD
bench_targets=(mxfxmp_host mxfxmp_plugin mxfxmp-fixture mxfxmp-measure mxfxmp-diffspans mxfxmp-klvmap
               mxfxmp_dictionaries)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMXFXMP_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target "${bench_targets[@]}" >/dev/null

bin=$(realpath "$build")/bin
work=$(realpath "$build")/bench
mkdir -p "$work"
runs=${RUNS:-10}
delivery_file=$root/../shared/delivery/h_ukdpp_default_reserve_2parts.mxf

field() { sed -n "s/.*\<$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# The file a benchmark target names: a size (1GiB, 4GiB) is a delivery-layout fixture of that much
# essence (written once, sparse), "delivery" the real delivery file beside the project, anything
# else a path. Prints the absolute path.
target_file() {
  case $1 in
    [0-9]*[KMGT]iB)
      local f=$work/delivery_$1.mxf
      if [ ! -s "$f" ]; then
        echo "writing $f" >&2
        "$bin/mxfxmp-fixture" "$f" --preset "${PRESET:-delivery}" --size "$1" --quiet
      fi
      echo "$f" ;;
    delivery)
      [ -s "$delivery_file" ] || { echo "bench: $delivery_file not found" >&2; return 1; }
      realpath "$delivery_file" ;;
    *) realpath "$1" ;;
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
  hyperfine -N --style none --warmup "${warmup:-2}" --runs "$runs" "${opts[@]}" --export-csv "$csv" -- "$(printf '%q ' "$@")" \
    >/dev/null 2>&1 || { echo "nan"; return; }
  # command,mean,stddev,median,...
  awk -F, 'NR == 2 { print $4 }' "$csv"
}

# What one run of a command did to the MXF file $1 and to everything else (bench/iotrace.awk).
trace_io() {
  local mxf=$1; shift
  local trace=$work/trace.txt
  strace -f -ttt -k -y -qq -s 0 -o "$trace" \
    -e trace=open,openat,read,pread64,readv,preadv,preadv2,write,pwrite64,writev,pwritev,pwritev2,fsync,fdatasync,sync_file_range \
    "$@" >"$work/trace.stdout" 2>"$work/trace.stderr"
  local status=$?
  printf 'status=%d ' "$status"
  awk -v mxf="$mxf" -f "$root/bench/iotrace.awk" "$trace"
}

# Peak resident memory (KiB) over three runs.
peak_kib() { field maxrss_kib "$("$bin/mxfxmp-measure" --runs 3 -- "$@")"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a == a + 0) printf "%.1f", a / b; else print "n/a" }'; }
ms() { awk -v s="$1" 'BEGIN { if (s == s + 0) printf "%.1f ms", s * 1000; else print "n/a" }'; }
kib() { awk -v b="$1" 'BEGIN { if (b == b + 0) printf "%.1f KiB", b / 1024; else print "n/a" }'; }
mib() { awk -v k="$1" 'BEGIN { if (k == k + 0) printf "%.1f MiB", k / 1024; else print "n/a" }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a == a + 0 && a >= b) }'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a == a + 0 && a <= b) }'; }

# One row of a figures table: what, ours, peer, ratio, goal, met|MISS.
missed=0
row() {
  printf '  %-44s %-14s %-34s %-10s %-26s %s\n' "$@"
  [ "${6:-}" != MISS ] || missed=$((missed + 1))
}
verdict() { if "$@"; then echo met; else echo MISS; fi; }
header_row() { row figure mxfxmp peer ratio goal ""; }

machine_line() {
  printf 'machine: %s, %s cores, %s; %s\n' "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)" "$(nproc)" \
    "$(uname -sr)" "$(date -u '+%Y-%m-%d %H:%M UTC')"
}

# What the plug-in says it parsed, when it says so (MXFXMP_STATS): header metadata parses per run.
metadata_parses() {
  local stats=$work/stats.txt
  rm -f "$stats"
  MXFXMP_STATS=$stats "$@" >/dev/null 2>&1 || true
  if [ -s "$stats" ]; then field metadata-parses "$(tr '\n' ' ' <"$stats")"; else echo "n/a"; fi
}
