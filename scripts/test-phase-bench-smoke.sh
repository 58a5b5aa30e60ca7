#!/usr/bin/env bash
# The benchmark scripts still run end to end: one run of each command on a tiny fixture, in the
# GCC tree the tests built (a few seconds). Its figures are no measurement and no goal is judged;
# the scripts fail when a peer tool is missing or a command fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
SMOKE=1 BUILD=build bench/read_vs_peers.sh
SMOKE=1 BUILD=build bench/set_vs_peers.sh
SMOKE=1 BUILD=build bench/check_many_vs_peers.sh
SMOKE=1 BUILD=build bench/read_many_vs_peers.sh
