#!/usr/bin/env bash
# A short libFuzzer run of every fuzz target in the sanitizer tree (about 25 s in total).
# A target <name>_fuzz or mxfxmp_fuzz_<name> starts from the seeds in fuzz/corpus/<name>/;
# new inputs go to a scratch folder, so the seeds in the repository do not change. A token
# dictionary fuzz/<name>.dict is passed when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${FUZZ_SECONDS:-25}
mapfile -t targets < <(find build-asan/fuzz build-asan/bin -maxdepth 1 -type f \( -name '*_fuzz' -o -name 'mxfxmp_fuzz_*' \) -perm -u+x 2>/dev/null | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in build-asan (configure with -DMXFXMP_FUZZ=ON under clang)"
  exit 1
fi
each=$(( budget / ${#targets[@]} ))
[ "$each" -ge 3 ] || each=3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for bin in "${targets[@]}"; do
  name=$(basename "$bin" _fuzz)
  name=${name#mxfxmp_fuzz_}
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/corpus/"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "fuzz: $name for ${each}s"
  # intercept_tls_get_addr=0: as in scripts/test.sh.
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$work/artifacts/" "${dict[@]}" "$work/corpus" >"$work/log" 2>&1; then
    tail -40 "$work/log"
    mkdir -p build-asan/fuzz-failures
    cp "$work"/artifacts/* build-asan/fuzz-failures/ 2>/dev/null || true
    echo "fuzz: $name failed; the input is in build-asan/fuzz-failures/"
    exit 1
  fi
  tail -1 "$work/log"
done
