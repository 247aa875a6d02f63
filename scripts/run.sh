#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default --target Marrowquill
exec build/default/app/Marrowquill "$@"
