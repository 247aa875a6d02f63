#!/bin/sh
# Writes data/UnicodeData.txt, the character names the character map shows: "XXXX;NAME" for every
# code of the Basic Multilingual Plane listed in the Unicode character database of Debian's
# unicode-data package (the other fields and planes are not used). Run from the source root after
# an update of that package; the result is committed.
set -eu
src=${1:-/usr/share/unicode/UnicodeData.txt}
out=${2:-data/UnicodeData.txt}
[ -r "$src" ] || { echo "no $src (apt-get install unicode-data)" >&2; exit 1; }
version=$(dpkg-query -W -f '${Version}' unicode-data 2>/dev/null || echo unknown)
{
    # The Unicode data licence asks for a notice of the change inside the changed file.
    echo "# Extract of the Unicode Character Database (UnicodeData.txt, Debian unicode-data $version):"
    echo "# only the code and name fields of the Basic Multilingual Plane; modified from the original."
    echo "# Copyright (c) 1991-2022 Unicode, Inc. Terms of use: UnicodeData-license.txt beside this file."
    LC_ALL=C awk -F';' 'length($1) == 4 { print $1 ";" $2 }' "$src"
} > "$out.tmp"
mv "$out.tmp" "$out"
echo "$(grep -c '^[0-9A-F]\{4\};' "$out") names written to $out"
