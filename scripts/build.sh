#!/usr/bin/env bash
# Installs missing packages, builds the plug-in and the host, and reads a small AS-11
# sample that the build writes itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/bin/mxfxmp ] && [ -f build/samples/sample_as11.mxf ]; then
  build/bin/mxfxmp read build/samples/sample_as11.mxf
else
  echo "build: host or sample not built yet"
fi
