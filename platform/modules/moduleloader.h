// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the program that pull in large system libraries (sound output: Qt Multimedia and
// the sound server's libraries; HTTP: Qt Network, TLS and Kerberos) are modules of our own,
// loaded when first used, so that a start maps none of those libraries. A module shares only a
// small interface header with the program and links nothing of ours, so it serves a program whose
// libraries are linked in as well as one that loads them shared.
#pragma once

#include <platform/result/result.h>

#include <QFunctionPointer>
#include <QStringList>

#include <vector>

namespace Mq::Platform::Modules {

struct Module
{
    const char *fileName;   // "mq-sound.so"
    const char *entry;      // its one exported function
    const char *unloadable; // tests: while this variable is set, the module is looked for under
                            // a name no build makes
};

// Why LoadSymbols failed: the system's reason when the library itself could not be loaded
// (missing empty), or the names the loaded file lacks.
struct SymbolsFailure
{
    QString text;        // the system's reason; the file's path where names are missing
    QStringList missing; // names not found in the file
};

// Loads the library fileName (a path, or a file name the system's search finds) and looks up each
// of names, giving their addresses in that order. On success the library stays loaded to the end;
// on failure nothing of it stays. Any thread. Both the modules below and the system libraries the
// program loads at first use (core/latelibrary.h) load through this.
Result<std::vector<QFunctionPointer>, SymbolsFailure>
LoadSymbols(const QString &fileName, const std::vector<const char *> &names);

// The module's entry function. The module is looked for next to the program, then in the build
// tree's program folder (where tests and benchmarks find it); once loaded it stays loaded. A
// failure says why (not there, a library it needs missing, no entry) and is tried afresh at the
// next call, so a package installed meanwhile is found. Any thread.
Result<QFunctionPointer> Load(const Module &module);

} // namespace Mq::Platform::Modules
