// SPDX-License-Identifier: GPL-3.0-or-later
// The child of the kill test: writes a 10,000-subtitle document as the auto-save backup (USF) and
// as the saved file (PAC) again and again, each round a new generation in every subtitle, until
// it is killed. Prints "ready" once both files exist.
#include <core/memmanager.h>
#include <formats/broadcast/broadcastsettings.h>
#include <formats/broadcast/fileroutines.h>
#include <formats/common/formatoperation.h>
#include <formats/usf/usfwriter.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    Mq::Core::TMemManager doc;
    doc.SetCount(0);
    for (int i = 0; i < 10000; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[10] = QStringLiteral("Subtitle %1").arg(i);
        t.InCue = 10000 + i * 2000;
        t.OutCue = t.InCue + 1500;
        doc.Add(t);
    }
    Mq::Formats::Broadcast::TFileRoutines routines(&doc,
                                                   Mq::Formats::Broadcast::BroadcastSettings());
    for (int generation = 0;; ++generation) {
        const QString mark = QStringLiteral("g%1").arg(generation);
        for (int i = 0; i < doc.Count(); ++i) {
            Mq::Core::MQText t = doc.At(i);
            t.Lines[11] = mark;
            doc.Put(i, t);
        }
        Mq::Formats::FormatOperation op;
        if (!Mq::Formats::Usf::WriteUSFFile(dir.filePath(QStringLiteral("MarrowquillBackup0.usf")),
                                            doc, Mq::Formats::Usf::UsfWriteSettings(), op) ||
            !routines.SavePacFile(dir.filePath(QStringLiteral("film.pac"))))
            return 3;
        if (generation == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
