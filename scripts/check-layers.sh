#!/usr/bin/env bash
# Fails when a source includes a header of a higher layer (platform <- core <- editing, formats,
# media <- app; setup sees platform and core only), when model code includes a Qt Widgets header,
# or when a model folder links Qt Widgets. Tests are not checked: end-to-end tests reach up.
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
        # Tests may reach up (end-to-end tests start the editor); the code they test may not.
        [[ "$file" == */tests/* ]] && continue
        [[ "$text" =~ ^#include[[:space:]]*\<([a-z]+)/ ]] || continue
        target=${BASH_REMATCH[1]}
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

widget_folder() {
    case "/$1/" in
        */widgets/*|*/dialogs/*|/app/main/*|/app/mainwindow/*|/platform/help/*) return 0 ;;
    esac
    return 1
}

# Model code includes no Qt Widgets header (the Qt include root is shared by all modules, so the
# build alone would not notice).
qtwidgets=/usr/include/x86_64-linux-gnu/qt6/QtWidgets
if [ -d "$qtwidgets" ]; then
    while IFS=: read -r file line text; do
        # A program's entry point makes its QApplication.
        [[ "$file" == */tests/* || "${file##*/}" == main.cpp ]] && continue
        widget_folder "${file%/*}" && continue
        [[ "$text" =~ ^#include[[:space:]]*\<(QtWidgets/)?([A-Za-z]+)\> ]] || continue
        header=${BASH_REMATCH[2]}
        if [[ "$text" == *"<QtWidgets/"* ]] || [ -f "$qtwidgets/$header" ]; then
            echo "layer error: $file:$line includes a Qt Widgets header in model code: $text"
            status=1
        fi
    done < <(grep -rnE '^#include[[:space:]]*<(QtWidgets/)?Q[A-Za-z]+>' platform core editing \
             formats media app setup --include='*.h' --include='*.cpp' 2>/dev/null || true)
fi

# Widgets only in widget folders (and the windows that are widgets by nature).
while read -r cmake; do
    widget_folder "${cmake%/*}" && continue
    if grep -q 'Qt6::Widgets' "$cmake"; then
        echo "layer error: $cmake: a model folder links Qt6::Widgets"
        status=1
    fi
done < <(find platform core editing formats media app setup -name CMakeLists.txt 2>/dev/null \
         -not -path '*/tests/*')

# Code names a command by its id (Cmd::FileSave), never by the id's string: a look-up by a
# mistyped string finds nothing, and the menu entry or button it meant silently goes missing or
# stays disabled. Counted: lines outside tests holding the quoted name of a declared id, other
# than its declaration (CommandId FileSave{"FileSave"}), comments and a definition's caption
# ({Cmd::Test, "Test"}); and, whatever the string (a mistyped one matches no id), the by-name
# look-ups of the registry, the menu state and the hot keys called with a literal. Tests name
# commands through their fixtures and are not counted.
ids=$(grep -rhoE 'CommandId [A-Za-z0-9_]+\{"[A-Za-z0-9_]+"\}' app --include='*.h' \
      --exclude-dir=tests | sed -E 's/.*\{("[A-Za-z0-9_]+")\}/\1/' | sort -u)
literals=$( {
    [ -z "$ids" ] || grep -rnF "$ids" app --include='*.h' --include='*.cpp' --exclude-dir=tests |
        grep -vE ':[0-9]+:[[:space:]]*//' |
        grep -vE 'CommandId [A-Za-z0-9_]+\{"[A-Za-z0-9_]+"\}' |
        grep -vE '\{Cmd::[A-Za-z0-9_]+, "'
    grep -rnE '\b(find|hide|show|isHidden|handlers|FindMenuItem|FindMenuGroupItem)\(([A-Za-z_]+, *)?(QStringLiteral\(|QLatin1String\(|QString::fromLatin1\()?"' \
        app --include='*.h' --include='*.cpp' --exclude-dir=tests
} | sort -u || true)
if [ -n "$literals" ]; then
    echo "$literals" | sed 's/^/layer error: a command named by its string, not its Cmd:: id: /'
    echo "layer error: $(echo "$literals" | wc -l) line(s) name a command by its string"
    status=1
fi

# An id is included from the area's ids header (commands/fileids.h), never through the area's
# class header (filecommands.h), which brings the registry and the area's whole interface along.
# Counted: includes of an area's class header, outside its own source and tests, by a file that
# uses none of the names the header itself declares (its classes, structs, enums, aliases,
# variables and functions at namespace level) and calls none of its member functions
# (".Name(" or "->Name(": an area reached through another object's member).
idonly=0
for header in app/mainwindow/commands/*commands.h app/mainwindow/commands/windowdefinitions.h; do
    [ -f "$header" ] || continue
    base=${header##*/}
    names=$(grep -vE '^[[:space:]]*(//|#)' "$header" |
        grep -vE '^(class|struct) [A-Za-z_][A-Za-z0-9_]*;' |
        grep -oE '^((class|struct|enum( class)?) [A-Za-z_][A-Za-z0-9_]*|using [A-Za-z_][A-Za-z0-9_]* =|inline const [A-Za-z_:<> ]+ [A-Za-z_][A-Za-z0-9_]* =|[A-Za-z_][A-Za-z0-9_:<>, *&]* [*&]?[A-Za-z_][A-Za-z0-9_]*\()' |
        grep -v CommandId | sed -E 's/\($//; s/ =$//' | awk '{print $NF}' | sed -E 's/^[*&]+//' |
        sort -u || true)
    members=$(grep -vE '^[[:space:]]*//' "$header" |
        grep -oE '^[[:space:]]+[A-Za-z_][A-Za-z0-9_:<>, *&]* [*&]?[A-Za-z_][A-Za-z0-9_]*\(' |
        sed -E 's/\($//' | awk '{print $NF}' | sed -E 's/^[*&]+//' | sort -u || true)
    while IFS= read -r file; do
        [[ "${file##*/}" == "${base%.h}.cpp" || "$file" == */tests/* ]] && continue
        used=0
        for name in $names; do
            if grep -vE '^#include' "$file" | grep -qw -- "$name"; then
                used=1
                break
            fi
        done
        for name in $members; do
            [ $used -eq 1 ] && break
            if grep -qE -- "(\.|->)$name\(" "$file"; then
                used=1
            fi
        done
        if [ $used -eq 0 ]; then
            echo "layer error: $file includes $base only for command ids: include its ids header"
            idonly=$((idonly + 1))
        fi
    done < <(grep -rlE "^#include [\"<]([a-z/.]*/)?$base[\">]" app --include='*.h' --include='*.cpp' ||
             true)
done
if [ $idonly -gt 0 ]; then
    echo "layer error: $idonly include(s) of a command area's class header only for its ids"
    status=1
fi

[ $status -eq 0 ] && echo "layers: ok"
exit $status
