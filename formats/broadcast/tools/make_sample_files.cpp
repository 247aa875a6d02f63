// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the sample subtitle files of the program's data folder ("welcome.pac", "dummy.pac") with
// our own PAC writer. Run by hand when the samples change: make_sample_files <data folder>. Then
// open each in the editor and save it once with the default settings ("PU2020 format"), so that a
// save without an edit gives the shipped file back byte for byte.
#include <formats/broadcast/fileroutines.h>

#include <core/memmanager.h>
#include <core/timecode.h>

#include <QDir>

#include <cstdio>

using namespace Mq;

namespace {

Core::MQText subtitle(int32_t in, int32_t out, const QString &upper, const QString &lower)
{
    Core::MQText t = Core::InitMQText();
    t.Lines[10] = upper;
    t.Lines[11] = lower;
    t.Alignment[10] = t.Alignment[11] = Core::subCenter;
    t.InCue = in;
    t.OutCue = out;
    return t;
}

bool save(Core::TMemManager &doc, const QString &path)
{
    Formats::Broadcast::BroadcastSettings settings;
    settings.pu2020 = false; // plain PU2000 reads everywhere and needs no table
    Formats::Broadcast::TFileRoutines routines(&doc, settings);
    const bool ok = routines.SavePacFile(path);
    for (const QString &w : routines.Warnings())
        std::fprintf(stderr, "%s\n", qPrintable(w));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_files <data folder>\n");
        return 2;
    }
    const QDir data(QString::fromLocal8Bit(argv[1]));
    const int32_t hour = 10 * 3600 * 1000;

    Core::TMemManager welcome;
    welcome.Clear();
    welcome.Add(subtitle(hour + 1000, hour + 4000, QStringLiteral("Welcome to Marrowquill"),
                         QStringLiteral("the subtitle editor")));
    welcome.Add(subtitle(hour + 4500, hour + 8000, QStringLiteral("Type your subtitles here,"),
                         QStringLiteral("then time them against video or tape")));
    welcome.Add(subtitle(hour + 8500, hour + 12000, QString(),
                         QStringLiteral("<Italics> and colours are kept in the file")));

    Core::TMemManager dummy; // the zero subtitle alone

    const bool ok = save(welcome, data.filePath(QStringLiteral("welcome.pac"))) &&
                    save(dummy, data.filePath(QStringLiteral("dummy.pac")));
    return ok ? 0 : 1;
}
