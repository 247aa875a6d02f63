#!/usr/bin/env bash
# Fails when a source includes a header of a higher layer (platform <- core <- editing, formats,
# media <- app; setup sees platform and core only) or a model folder links Qt Widgets.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

allowed() { # layer of the including file -> layers it may include
    case "$1" in
        platform) echo "platform" ;;
        core) echo "platform core" ;;
        editing) echo "platform core editing" ;;
        formats) echo "platform core formats" ;;
        media) echo "platform core media" ;;
        setup) echo "platform core setup" ;;
        app) echo "platform core editing formats media app" ;;
    esac
}

for layer in platform core editing formats media setup app; do
    [ -d "$layer" ] || continue
    ok=" $(allowed "$layer") "
    while IFS=: read -r file line text; do
        target=$(sed -E 's/^#include[[:space:]]*<([a-z]+)\/.*/\1/' <<<"$text")
        case "$target" in
            platform|core|editing|formats|media|app|setup) ;;
            *) continue ;;
        esac
        if [[ "$ok" != *" $target "* ]]; then
            echo "layer error: $file:$line includes $target/ from $layer/: $text"
            status=1
        fi
    done < <(grep -rnE '^#include[[:space:]]*<[a-z]+/' "$layer" --include='*.h' --include='*.cpp' || true)
done

# Widgets only in widget folders (and the windows that are widgets by nature).
while read -r cmake; do
    dir=$(dirname "$cmake")
    case "/$dir/" in
        */widgets/*|*/dialogs/*|/app/main/|/app/mainwindow/|/platform/help/) continue ;;
    esac
    if grep -q 'Qt6::Widgets' "$cmake"; then
        echo "layer error: $cmake: a model folder links Qt6::Widgets"
        status=1
    fi
done < <(find platform core editing formats media app setup -name CMakeLists.txt 2>/dev/null \
         -not -path '*/tests/*')

[ $status -eq 0 ] && echo "layers: ok"
exit $status
