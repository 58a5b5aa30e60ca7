# Shared set-up of the benchmarks: a Release tree with the tools, and the 4 GiB AS-11 fixture.
# Sourced with BUILD and SIZE set; leaves bin, work and file for the caller.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMXFXMP_BENCH=ON >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target mxfxmp_host mxfxmp_plugin mxfxmp-fixture mxfxmp-measure \
  mxfxmp_dictionaries >/dev/null

bin=$build/bin
work=$build/bench
mkdir -p "$work"
file=$work/as11_$size.mxf
if [ ! -s "$file" ]; then
  echo "writing $file"
  "$bin/mxfxmp-fixture" "$file" --size "$size"
fi
# Nothing of a sidecar may hide the file's own metadata.
rm -f "$file.xmp"
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }
