// SPDX-License-Identifier: GPL-3.0-or-later
#include "moduleloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QStringList>

#include <mutex>

namespace Mq::Platform::Modules {

namespace {

std::mutex loadMutex;
QHash<QString, QFunctionPointer> loaded; // guarded by loadMutex; by file name and entry

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Where the module may be: next to the program; for a program of the build tree also the
// build's own module folder. A program elsewhere never looks into a build folder, which may
// belong to someone else by then.
QStringList placesFor(const QString &name)
{
    const QString program = QFileInfo(programFolder()).canonicalFilePath();
    QStringList paths{QDir(program).filePath(name)};
    const QString tree = QFileInfo(QStringLiteral(MQ_BUILD_TREE)).canonicalFilePath();
    if (!tree.isEmpty() && program.startsWith(tree + QLatin1Char('/')))
        paths << QDir(QStringLiteral(MQ_MODULE_BUILD_DIR)).filePath(name);
    paths.removeDuplicates();
    return paths;
}

} // namespace

Result<std::vector<QFunctionPointer>, SymbolsFailure>
LoadSymbols(const QString &fileName, const std::vector<const char *> &names)
{
    // A QLibrary going leaves its library loaded; only unload() takes it away.
    QLibrary library(fileName);
    if (!library.load())
        return SymbolsFailure{library.errorString(), {}};
    std::vector<QFunctionPointer> symbols;
    symbols.reserve(names.size());
    QStringList missing;
    for (const char *name : names) {
        symbols.push_back(library.resolve(name));
        if (!symbols.back())
            missing << QString::fromLatin1(name);
    }
    if (!missing.isEmpty()) {
        SymbolsFailure failure{library.fileName(), missing};
        library.unload();
        return failure;
    }
    return symbols;
}

Result<QFunctionPointer> Load(const Module &module)
{
    const QString key =
        QString::fromLatin1(module.fileName) + QLatin1Char(':') + QString::fromLatin1(module.entry);
    std::lock_guard lock(loadMutex);
    if (const QFunctionPointer entry = loaded.value(key))
        return entry;
    QString name = QString::fromLatin1(module.fileName);
    if (!qEnvironmentVariableIsEmpty(module.unloadable))
        name.prepend(QStringLiteral("mq-unloadable-"));
    const QStringList paths = placesFor(name);
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        // Kept loaded to the end: objects it made may live as long as the program.
        const auto found = LoadSymbols(path, {module.entry});
        if (!found) {
            if (found.failure().missing.isEmpty())
                return Error{found.failure().text};
            return Error{path + QStringLiteral(" has no function ") +
                         QString::fromLatin1(module.entry)};
        }
        loaded.insert(key, found.value().front());
        return found.value().front();
    }
    return Error{paths.join(QStringLiteral(" or ")) + QStringLiteral(" is not there")};
}

} // namespace Mq::Platform::Modules
