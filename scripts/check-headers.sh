#!/usr/bin/env bash
# Compiles every public header alone without the precompiled header, so a header that uses a Qt
# type it does not include fails here (the ci build's check reuses the precompiled header, which
# the 2-core run needs, and cannot see those). Run it before committing a new or changed header.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset headers >/dev/null
cmake --build --preset headers "$@"
