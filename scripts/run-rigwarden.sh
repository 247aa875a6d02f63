#!/usr/bin/env bash
# Installs what is missing, builds Rigwarden (the reader-board setup program) and starts it with the
# given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default --target Rigwarden
exec build/default/setup/Rigwarden "$@"
