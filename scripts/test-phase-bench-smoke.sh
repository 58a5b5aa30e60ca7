#!/usr/bin/env bash
# The benchmark scripts still run end to end: one run of each command on a tiny fixture, in the
# GCC tree the tests built (a few seconds). Its figures are no measurement and no goal is judged;
# the scripts fail when a peer tool is missing or a command fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
SMOKE=1 BUILD=build bench/read_vs_peers.sh
SMOKE=1 BUILD=build bench/set_vs_peers.sh
SMOKE=1 BUILD=build bench/set_csv_vs_loop.sh
# The many-file runs copy an interop file; a clone without the shared folder beside it (which
# the interop tests skip) gives them a fixture of the project's own writer instead.
many=()
if [ -z "${FILE:-}" ] && [ ! -e ../shared/interop/a_ukdpp_full_3parts_1080i50.mxf ] &&
   [ ! -e ../../shared/interop/a_ukdpp_full_3parts_1080i50.mxf ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  build/bin/mxfxmp-fixture --quiet --frames 3 "$scratch/many.mxf"
  many=(FILE="$scratch/many.mxf")
  echo "bench smoke: no interop folder beside the clone; the many-file runs use a fixture"
fi
env "${many[@]}" SMOKE=1 BUILD=build bench/check_many_vs_peers.sh
env "${many[@]}" SMOKE=1 BUILD=build bench/check_html_vs_json.sh
env "${many[@]}" SMOKE=1 BUILD=build bench/read_many_vs_peers.sh
