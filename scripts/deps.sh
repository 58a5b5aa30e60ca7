#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Usage: scripts/deps.sh [build|test|bench]   (test adds the oracles and the Windows tool chain,
# bench the peers and the timing and tracing tools of bench/)
set -euo pipefail
want=(cmake ninja-build g++ clang libclang-rt-14-dev libexpat1-dev libssl-dev libcli11-dev nlohmann-json3-dev googletest
      libcurl4-openssl-dev)
if [ "${1:-build}" = bench ]; then
  want+=(eatmydata ffmpeg hyperfine libimage-exiftool-perl mediainfo strace curl nginx-light ceph-mon ceph-osd radosgw
         ceph-common)
fi
if [ "${1:-build}" = test ]; then
  want+=(chromium dpkg-dev ffmpeg fonts-dejavu-core g++-mingw-w64-x86-64-posix libimage-exiftool-perl mediainfo
         pkg-config python3 python3-html5lib raptor2-utils strace time wine wine64
         curl nginx-light ceph-mon ceph-osd radosgw ceph-common python3-boto3)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
