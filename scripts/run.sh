#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default --target Marrowquill
editor=build/default/app/Marrowquill
if [ ! -x "$editor" ]; then
    echo "The editor is not built yet: its main window does not exist."
    exit 1
fi
exec "$editor" "$@"
