// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: our own HTML pages from the help folder in a QTextBrowser window, opened at
// the topic of a context number. Commands follow the help hook's numbering: 0 topic (data: a
// context number, or 0 for the contents), 1 contents, 2 index, 15 context topic, 18 close.
// The search field above the page finds pages by their words; the index lists every page and the
// pages found for the words typed.
// Thread: GUI thread only. The window is an ordinary top-level widget owned by the caller.
#pragma once

#include <platform/help/helpcontexts.h>
#include <platform/help/helpindex.h>

#include <QUrl>
#include <QWidget>

#include <cstdint>

class QLineEdit;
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
    // The index: the pages holding the words of the search field (every page when it is empty),
    // with the search field focused for typing.
    void showIndex();
    // Puts words in the search field and shows the pages found.
    void search(const QString &words);

    QUrl currentPage() const;
    QTextBrowser *browser() const { return m_browser; }
    QLineEdit *searchField() const { return m_search; }

private:
    void showPage(const QString &page);
    void showFound();

    QString m_folder;
    HelpContexts m_contexts;
    HelpIndex m_index;
    QLineEdit *m_search;
    QTextBrowser *m_browser;
};

} // namespace Mq::Platform::Help
