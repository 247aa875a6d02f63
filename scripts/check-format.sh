#!/usr/bin/env bash
# Fails when a C++ source differs from what .clang-format (Debian's clang-format) makes of it.
# Fix with: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}
if [ "${1:-}" = "--fix" ]; then
    sources | xargs -0 clang-format -i
    exit 0
fi
if sources | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run --Werror; then
    echo "format: ok"
else
    echo "format: the files above differ from .clang-format (scripts/check-format.sh --fix)" >&2
    exit 1
fi
