// SPDX-License-Identifier: GPL-3.0-or-later
// Creates the one application object a test binary needs before its first test runs (gtest_main
// owns main, so a global environment does it) and makes the Debian test fonts the application font.
// Widget tests compile this file with MQ_TEST_WIDGETS for a QApplication, and a watch that fails
// the running test when a modal window stays open unanswered (tests/support/modalwatch.h).
#include <tests/support/testfonts.h>

#ifdef MQ_TEST_WIDGETS
#include <tests/support/modalwatch.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

#ifdef MQ_TEST_WIDGETS
// A question no scripted answer meets would hold the test in its modal loop until ctest's time
// limit, and the log would only say the program timed out. The watch looks at the modal window on
// top; one that stays unchanged past the limit fails the running test, naming the window, and is
// closed as Cancel would, so the test runs on to its end and the program to its next test.
class ModalWatch final
{
public:
    ModalWatch()
    {
        m_limitMs = qEnvironmentVariableIntValue("MQ_TEST_MODAL_LIMIT_MS");
        if (m_limitMs <= 0)
            m_limitMs = 60000;
        QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
        m_timer.start(100);
    }
    void setLimit(int ms) { m_limitMs = ms; }

private:
    static QString describe(QWidget *window)
    {
        QStringList parts{QString::fromLatin1(window->metaObject()->className()),
                          QLatin1Char('"') + window->windowTitle() + QLatin1Char('"')};
        for (const QLabel *label : window->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                parts << label->text();
        QStringList buttons;
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && !button->text().isEmpty())
                buttons << button->text();
        if (!buttons.isEmpty())
            parts << QStringLiteral("buttons: ") + buttons.join(QStringLiteral(", "));
        return parts.join(QStringLiteral(" | "));
    }

    void check()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != m_seen) {
            m_seen = modal;
            m_since.start();
            return;
        }
        if (!modal || m_since.elapsed() < m_limitMs)
            return;
        const QString what = describe(modal);
        std::fprintf(stderr, "A modal window stayed open unanswered for %d ms: %s\n", m_limitMs,
                     qPrintable(what));
        ADD_FAILURE() << "A modal window stayed open unanswered for " << m_limitMs
                      << " ms: " << what.toStdString();
        m_seen = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }

    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
    int m_limitMs = 0;
};

ModalWatch *g_modalWatch = nullptr;
#endif

class ApplicationEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "mq_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<TestApplication>(argc, argv);
        // A failure here would only skip every test, and a run of skipped tests looks green.
        if (!Mq::Core::TestFonts::LoadTestFonts()) {
            std::fprintf(stderr, "The test fonts are missing: run scripts/bootstrap.sh\n");
            std::exit(1);
        }
        TestApplication::setFont(Mq::Core::TestFonts::SansFont(12));
#ifdef MQ_TEST_WIDGETS
        m_watch = std::make_unique<ModalWatch>();
        g_modalWatch = m_watch.get();
#endif
    }
    void TearDown() override
    {
#ifdef MQ_TEST_WIDGETS
        g_modalWatch = nullptr;
        m_watch.reset();
#endif
        m_app.reset();
    }

private:
    std::unique_ptr<TestApplication> m_app;
#ifdef MQ_TEST_WIDGETS
    std::unique_ptr<ModalWatch> m_watch;
#endif
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

#ifdef MQ_TEST_WIDGETS
void Mq::Testing::SetModalWaitLimit(int ms)
{
    if (g_modalWatch)
        g_modalWatch->setLimit(ms);
}
#endif
