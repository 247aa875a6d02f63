// SPDX-License-Identifier: GPL-3.0-or-later
// The file-name rules of the file commands, free of dialogs: which reader or writer a name
// chooses, the open and save dialogs' filters and how their indexes map onto each other, the name
// Save as offers and the name it saves under. Only the file-name part of a path decides: a folder
// called "x.usf" chooses nothing. Extensions compare without regard to case; names keep theirs.
#pragma once

#include <QString>
#include <QStringList>

namespace Mq::App::FileNaming {

enum class FileKind { None, Pac, Rac, Scantitling, Text, SpruceStl, Usf };

// The kind whose extension (".pac", ".rac", ".890", ".txt", ".stl", ".usf") is the whole last
// extension of the file-name part: "film.pac.txt" is a text file, "film.usfx" none.
FileKind KindOfName(const QString &fileName);
// The open dialog's filter index a kind was read with: 2..7 (1 "All subtitling files").
int OpenFilterOfKind(FileKind kind);

// OpenDialog1's filters in order (index 1 is the first) and SaveDialog1's (1 Pac .. 7 USF).
QStringList OpenFilters();
QStringList SaveFilters();
// The extension a save filter writes: 1 ".pac", 2 ".rac", 3 ".890", 4 and 5 ".txt", 6 ".stl",
// 7 ".usf"; empty for any other index.
QString ExtensionOfSaveFilter(int filterIndex);
constexpr int TextWithoutCuesFilter = 4;
constexpr int TextWithCuesFilter = 5;

// The save filter Save as starts with, from the open dialog's (1 -> 0 none, 2 -> 1, 3 -> 2,
// 4 -> 3, others the same), and the open filter it leaves behind (0 -> 1, 1 -> 2, 2 -> 3,
// 3 -> 4, others the same).
int SaveFilterFromOpenFilter(int openFilter);
int OpenFilterFromSaveFilter(int saveFilter);

// The name Save as offers: the folder and the file-name part up to its first ".".
QString SaveAsSuggestion(const QString &fileName);
// The name Save as writes: the last suffix of the file-name part replaced by the chosen filter's
// extension (a name without one gets it appended).
QString SaveAsName(const QString &chosen, int filterIndex);
// SaveDialog1SelectionChange: the dialog's name after another type was picked (the same rule).
QString NameForFilterChange(const QString &name, int filterIndex);

// The folder of a path and a folder compared as canonical paths (an existing folder reached
// through a link or with a trailing "/" is the same folder).
bool IsInFolder(const QString &filePath, const QString &folder);

} // namespace Mq::App::FileNaming
