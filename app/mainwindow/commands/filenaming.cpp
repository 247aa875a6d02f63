// SPDX-License-Identifier: GPL-3.0-or-later
#include "filenaming.h"

#include <core/utils.h>

#include <QDir>
#include <QFileInfo>

namespace Mq::App::FileNaming {

namespace {

// One row of the extension table: the extension with its leading dot and the kind it chooses.
struct KindName
{
    const char *extension;
    FileKind kind;
};
// The order is the open dialog's: each row's position plus 2 is its filter index, since filter 1
// is "All subtitling files".
constexpr KindName Kinds[] = {
    {".pac", FileKind::Pac},  {".rac", FileKind::Rac},       {".890", FileKind::Scantitling},
    {".txt", FileKind::Text}, {".stl", FileKind::SpruceStl}, {".usf", FileKind::Usf},
};

// The file-name part and the folder in front of it ("" when there is none), split at the last
// "/" so that a dot in a folder name never counts.
void split(const QString &path, QString &folder, QString &name)
{
    // No slash gives -1, so the folder is empty and the name is the whole path: "a/b.pac" splits
    // into "a/" and "b.pac", "b.pac" into "" and "b.pac".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = path.left(slash + 1);
    name = path.mid(slash + 1);
}

} // namespace

FileKind KindOfName(const QString &fileName)
{
    // The whole last extension, as the format registry reads and writes by it: "film.pac.usf" is
    // a USF file and "film.usfx" none of ours.
    const QString extension = Core::GetFileExtension(QFileInfo(fileName).fileName());
    if (extension.isEmpty())
        return FileKind::None;
    // The table's extensions are compared without their dot; no match is None, like an empty
    // extension.
    for (const KindName &k : Kinds)
        if (extension.compare(QLatin1String(k.extension + 1), Qt::CaseInsensitive) == 0)
            return k.kind;
    return FileKind::None;
}

int OpenFilterOfKind(FileKind kind)
{
    // Text is the fourth row (index 3), so it maps to 5, "Txt files"; None and any kind not in the
    // table give 1.
    for (int i = 0; i < int(std::size(Kinds)); ++i)
        if (Kinds[i].kind == kind)
            return i + 2;
    return 1;
}

QStringList OpenFilters()
{
    return {
        QStringLiteral("All subtitling files (*.pac *.rac *.890 *.txt *.stl *.usf)"),
        QStringLiteral("Pac files (*.pac)"),
        QStringLiteral("Rac files (*.rac)"),
        QStringLiteral("Scantitling files (*.890)"),
        QStringLiteral("Txt files (*.txt)"),
        QStringLiteral("Spruce STL script (*.stl)"),
        QStringLiteral("Universal subtitle format (*.usf)"),
    };
}

QStringList SaveFilters()
{
    // Its order is that of ExtensionOfSaveFilter's table; the two text filters share ".txt" and
    // differ only in cues.
    return {
        QStringLiteral("Pac files (*.pac)"),
        QStringLiteral("Rac files (*.rac)"),
        QStringLiteral("Scantitling files (*.890)"),
        QStringLiteral("Ansi text files without cues (*.txt)"),
        QStringLiteral("Ansi text files with cues (*.txt)"),
        QStringLiteral("Spruce STL script (*.stl)"),
        QStringLiteral("Universal subtitle format (*.usf)"),
    };
}

QString ExtensionOfSaveFilter(int filterIndex)
{
    static const char *const extensions[] = {".pac", ".rac", ".890", ".txt",
                                             ".txt", ".stl", ".usf"};
    if (filterIndex < 1 || filterIndex > 7)
        return {};
    return QString::fromLatin1(extensions[filterIndex - 1]);
}

int SaveFilterFromOpenFilter(int openFilter)
{
    // Open 1 ("All") gives 0, for which ExtensionOfSaveFilter has no extension; open 2..4 shift
    // down onto Pac, Rac and Scantitling; 5..7 stay as they are.
    return openFilter >= 1 && openFilter <= 4 ? openFilter - 1 : openFilter;
}

int OpenFilterFromSaveFilter(int saveFilter)
{
    return saveFilter >= 0 && saveFilter <= 3 ? saveFilter + 1 : saveFilter;
}

QString SaveAsSuggestion(const QString &fileName)
{
    QString folder, name;
    split(fileName, folder, name);
    // The first dot ends the offer: "dir/film.pac.usf" offers "dir/film".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return folder + (dot < 0 ? name : name.left(dot));
}

QString SaveAsName(const QString &chosen, int filterIndex)
{
    QString folder, name;
    split(chosen, folder, name);
    // "dir/film.pac" with filter 7 becomes "dir/film.usf"; ".hidden" with filter 1 becomes
    // ".hidden.pac"; an index outside 1..7 leaves the name with no suffix.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot is part of a hidden file's name, not a suffix.
    if (dot > 0)
        name.truncate(dot);
    return folder + name + ExtensionOfSaveFilter(filterIndex);
}

QString NameForFilterChange(const QString &name, int filterIndex)
{
    return SaveAsName(name, filterIndex);
}

bool IsInFolder(const QString &filePath, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // canonicalFilePath is empty for a path that does not exist; then the cleaned absolute paths
    // are compared instead.
    const QString a = QFileInfo(QFileInfo(filePath).absolutePath()).canonicalFilePath();
    const QString b = QFileInfo(folder).canonicalFilePath();
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    return QDir::cleanPath(QFileInfo(filePath).absolutePath()) ==
           QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace Mq::App::FileNaming
