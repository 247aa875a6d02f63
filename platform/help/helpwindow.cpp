// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Mq::Platform::Help {

namespace {

const QString ContentsPage = QStringLiteral("index.html");
const QString IndexPage = QStringLiteral("keywords.html");

} // namespace

HelpWindow::HelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folder(QDir::cleanPath(folder)),
      m_contexts(HelpContexts::load(m_folder)), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QCoreApplication::translate("HelpWindow", "Marrowquill Help"));
    m_browser->setOpenExternalLinks(false);
    m_browser->setSearchPaths({m_folder});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    if (context > 0)
        window->showContext(context);
    else
        window->showContents();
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
    showPage(IndexPage);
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
