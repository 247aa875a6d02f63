// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace Mq::Platform::Help {

namespace {

const QString ContentsPage = QStringLiteral("index.html");

// Within the free area of its screen, frame and title bar included: a screen lower than the
// window's size, or a window left partly below the bottom, would hide its lower part. Where the
// platform does not know the title bar yet (before the first showing) its usual height is kept
// free. The first showing centres it.
void fitToScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect inner = window.geometry();
    const QRect known = window.frameGeometry();
    QRect outer = known;
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    outer.setTop(std::min(outer.top(), inner.top() - title));
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize room = area.size().shrunkBy(frame);
    if (inner.width() > room.width() || inner.height() > room.height()) {
        window.resize(inner.size().boundedTo(room));
        outer.setSize(window.size().grownBy(frame));
    }
    // Never placed yet: in the middle of the free area.
    QPoint place = window.testAttribute(Qt::WA_Moved)
                       ? outer.topLeft()
                       : area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    place.setX(std::clamp(place.x(), area.left(), area.right() + 1 - outer.width()));
    place.setY(std::clamp(place.y(), area.top(), area.bottom() + 1 - outer.height()));
    // move() places the frame the platform knows, below the room kept for a title bar.
    if (place != outer.topLeft())
        window.move(place + QPoint(0, known.top() - outer.top()));
}

} // namespace

HelpWindow::HelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folder(QDir::cleanPath(folder)),
      m_contexts(HelpContexts::load(m_folder)), m_index(HelpIndex::build(m_folder)),
      m_search(new QLineEdit(this)), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QCoreApplication::translate("HelpWindow", "Marrowquill Help"));
    m_browser->setOpenExternalLinks(false);
    m_browser->setSearchPaths({m_folder});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search->setObjectName(QStringLiteral("HelpSearch"));
    m_search->setPlaceholderText(
        QCoreApplication::translate("HelpWindow", "Search the help: type words"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textEdited, this, &HelpWindow::showFound);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Enter opens the best page found.
        const QList<const HelpIndex::Page *> found = m_index.find(m_search->text());
        if (!found.isEmpty())
            showPage(found.first()->file);
    });
    layout->addWidget(m_search);
    layout->addWidget(m_browser);
    resize(720, 560);
}

HelpWindow *HelpWindow::showShared(const QString &folder, int context)
{
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow(folder);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // F1 in a modal dialog: a window of its own would open behind the dialog and take no input
    // while the dialog is up. As a window of the dialog it stays above it and can be used (it
    // goes with the dialog; the next F1 makes a new one).
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != window && window->parentWidget() != modal)
        window->setParent(modal, Qt::Window);
    if (context > 0)
        window->showContext(context);
    else
        window->showContents();
    fitToScreen(*window);
    window->show();
    window->raise();
    return window;
}

bool HelpWindow::execute(uint16_t command, int32_t data)
{
    switch (command) {
    case 0:
        if (data != 0)
            return showContext(data);
        showContents();
        return true;
    case 1:
        showContents();
        return true;
    case 2:
        showIndex();
        return true;
    case 15:
        return showContext(data);
    case 18:
        hide();
        return true;
    default:
        showContents();
        return false;
    }
}

bool HelpWindow::showContext(int context)
{
    const QString page = m_contexts.page(context);
    showPage(page.isEmpty() ? ContentsPage : page);
    return !page.isEmpty();
}

void HelpWindow::showContents()
{
    showPage(ContentsPage);
}

void HelpWindow::showIndex()
{
    showFound();
    show();
    raise();
    activateWindow();
    m_search->setFocus();
    m_search->selectAll();
}

void HelpWindow::search(const QString &words)
{
    m_search->setText(words);
    showFound();
}

void HelpWindow::showFound()
{
    const QString query = m_search->text().trimmed();
    QList<const HelpIndex::Page *> pages = m_index.find(query);
    if (query.isEmpty())
        for (const HelpIndex::Page &page : m_index.pages())
            pages.append(&page);
    QString html = QStringLiteral("<h1>%1</h1>")
                       .arg(QCoreApplication::translate("HelpWindow", "Index").toHtmlEscaped());
    if (query.isEmpty())
        html += QStringLiteral("<p>%1</p>")
                    .arg(QCoreApplication::translate(
                             "HelpWindow", "Type words in the search field to find the pages "
                                           "that hold them. Every page of the help:")
                             .toHtmlEscaped());
    else if (pages.isEmpty())
        html += QStringLiteral("<p>%1</p>")
                    .arg(QCoreApplication::translate("HelpWindow", "No page holds \"%1\".")
                             .arg(query)
                             .toHtmlEscaped());
    else
        html += QStringLiteral("<p>%1</p>")
                    .arg(QCoreApplication::translate("HelpWindow", "Pages holding \"%1\":")
                             .arg(query)
                             .toHtmlEscaped());
    html += QStringLiteral("<ul>");
    for (const HelpIndex::Page *page : pages)
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                    .arg(QUrl::fromLocalFile(m_folder + QLatin1Char('/') + page->file)
                             .toString()
                             .toHtmlEscaped(),
                         page->title.toHtmlEscaped());
    html += QStringLiteral("</ul>");
    m_browser->setHtml(html);
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

void HelpWindow::showPage(const QString &page)
{
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    QUrl url =
        QUrl::fromLocalFile(m_folder + QLatin1Char('/') + page.left(hash < 0 ? page.size() : hash));
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    m_browser->setSource(url);
    show();
    raise();
    activateWindow();
}

} // namespace Mq::Platform::Help
