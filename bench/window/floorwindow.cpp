// SPDX-License-Identifier: GPL-3.0-or-later
// The window bench's floor: what any editor opening a subtitle file must do before it can answer,
// and nothing more. Without an argument, an empty main window with one line of text in a text box
// (what drawing text costs: the font system); with a PAC file, that file read by the editor's own
// reader first, its first subtitle shown in the box and the count in the window's title.
#include <formats/broadcast/fileroutines.h>

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *text = new QPlainTextEdit(&window);
    window.setCentralWidget(text);
    QString shown = QStringLiteral("Subtitle text");
    // Kept to the end, as an editor keeps its document.
    Mq::Core::TMemManager document;
    if (argc > 1) {
        using Mq::Formats::Broadcast::BroadcastTables;
        static BroadcastTables tables(QStringLiteral(MQ_SOURCE_DIR "/data"));
        Mq::Formats::Broadcast::TFileRoutines routines(&document, {}, &tables);
        const QString file = QString::fromLocal8Bit(argv[1]);
        if (!routines.LoadPacFile(file) || document.Count() == 0)
            return 1;
        QStringList rows;
        for (const QString &row : document.At(0).Lines)
            if (!row.isEmpty())
                rows << row;
        shown = rows.join(QLatin1Char('\n'));
        window.setWindowTitle(file + QStringLiteral(" - %1 subtitles").arg(document.Count()));
    }
    text->setPlainText(shown);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
