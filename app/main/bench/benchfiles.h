// SPDX-License-Identifier: GPL-3.0-or-later
// A PAC file of count two-line subtitles, three seconds apart, for the benchmarks that open one.
// Bench code.
#pragma once

#include <core/memmanager.h>
#include <formats/broadcast/fileroutines.h>

#include <QString>

namespace Mq::App::Bench {

// The file's path in folder, or empty when it could not be written.
inline QString makePac(const QString &folder, int count)
{
    Mq::Core::TMemManager doc;
    doc.SetCount(count + 1);
    for (int i = 1; i <= count; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle number %1 with a first line").arg(i);
        t.Lines[11] = QStringLiteral("and a second line of ordinary length");
        t.InCue = i * 3000;
        t.OutCue = i * 3000 + 2000;
        doc.Put(i, t);
    }
    Mq::Formats::Broadcast::TFileRoutines routines(&doc, {});
    const QString file = folder + QStringLiteral("/film.pac");
    if (!routines.SavePacFile(file))
        return {};
    return file;
}

} // namespace Mq::App::Bench
