#!/usr/bin/env bash
# Sets up, builds the program optimised and starts it with the repository root as its working directory.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKM_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target kestamor
cd "$root"
exec "$root/build/release/kestamor"
