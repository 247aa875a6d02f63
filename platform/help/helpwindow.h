// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: our own HTML pages from the help folder in a QTextBrowser window, opened at
// the topic of a context number. Commands follow the help hook's numbering: 0 topic (data: a
// context number, or 0 for the contents), 1 contents, 2 index, 15 context topic, 18 close.
// Thread: GUI thread only. The window is an ordinary top-level widget owned by the caller.
#pragma once

#include <platform/help/helpcontexts.h>

#include <QUrl>
#include <QWidget>

#include <cstdint>

class QTextBrowser;

namespace Mq::Platform::Help {

class HelpWindow final : public QWidget
{
public:
    // folder: the help pages and "contexts.txt".
    explicit HelpWindow(const QString &folder, QWidget *parent = nullptr);
    // The program's one help window (made on first use over folder), shown and raised at
    // context; the contents for 0 or an unknown context.
    static HelpWindow *showShared(const QString &folder, int context);

    // Runs a viewer command; false for an unknown command or context (the contents are shown).
    bool execute(uint16_t command, int32_t data);
    bool showContext(int context);
    void showContents();
    void showIndex();

    QUrl currentPage() const;
    QTextBrowser *browser() const { return m_browser; }

private:
    void showPage(const QString &page);

    QString m_folder;
    HelpContexts m_contexts;
    QTextBrowser *m_browser;
};

} // namespace Mq::Platform::Help
