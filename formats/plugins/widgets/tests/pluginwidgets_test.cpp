// SPDX-License-Identifier: GPL-3.0-or-later
// The window side of plug-ins: the option page a plug-in finds its controls on (GetParent,
// GetControl) and the log window that shows why plug-ins did not load. Offscreen.
#include <formats/plugins/tests/pluginfixture.h>
#include <formats/plugins/widgets/pluginform.h>
#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;

namespace {

// A page as an export dialog gives it: two controls of one name, one differing in case, one
// nested in a group, and an object that is no control.
struct Page
{
    // "Edit1" is made twice as a direct child, so a lookup by that name has two candidates.
    // "Nested" sits one level down, and "Helper" is a plain QObject, not a widget.
    Page()
    {
        for (const char *name : {"Edit1", "Delimiter", "Edit1", "edit2"})
            named(new QLineEdit(&widget), name);
        named(new QWidget(&widget), "Group");
        // Group is found by name, having just been created, and becomes Nested's parent.
        named(new QLineEdit(widget.findChild<QWidget *>(QStringLiteral("Group"))), "Nested");
        named(new QObject(&widget), "Helper");
    }
    static QObject *named(QObject *o, const char *name)
    {
        o->setObjectName(QString::fromLatin1(name));
        return o;
    }
    QWidget widget;
};

TEST(PluginPage, GetControlFindsTheLastControlOfThatNameOnThePageItself)
{
    PluginFixture f;
    PluginFactory &factory = f.host->Factory();
    // Before any page is set, GetControl gives null in C++ and nil in a script, and GetParent is
    // nil too.
    EXPECT_EQ(factory.GetControl(QStringLiteral("Edit1")), nullptr); // no page yet
    EXPECT_EQ(f.run(QStringLiteral("begin if (PluginFactory.GetParent = nil) and\n"
                                   "(PluginFactory.GetControl('Edit1') = nil) then Print('nil'); "
                                   "end.")),
              QStringLiteral("nil"));
    {
        Page page;
        factory.m_pParent = &page.widget;
        const QList<QLineEdit *> edits = page.widget.findChildren<QLineEdit *>(
            QStringLiteral("Edit1"), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(edits.size(), 2);
        // The later-created of the two duplicates is the one expected.
        EXPECT_EQ(factory.GetControl(QStringLiteral("Edit1")), edits.last());
        // Names must match exactly in case ("EDIT1" and "Edit2" give nil). Only direct children
        // count (Nested gives nil), a non-widget gives nil, an empty name gives nil, and a
        // container such as Group is found.
        const struct
        {
            const char *name, *expected;
        } cases[] = {
            {"Edit1", "Edit1"}, {"Delimiter", "Delimiter"}, {"edit2", "edit2"},
            {"Edit2", "nil"},   {"EDIT1", "nil"},           {"Group", "Group"},
            {"Nested", "nil"},  {"Helper", "nil"},          {"", "nil"},
        };
        for (const auto &c : cases) {
            const QString source =
                QStringLiteral("var c: TWinControl; begin c := PluginFactory.GetControl('%1');\n"
                               "if c = nil then Print('nil') else Print(c.Name); end.")
                    .arg(QString::fromLatin1(c.name));
            EXPECT_EQ(f.run(source), QString::fromLatin1(c.expected)) << c.name;
        }
        // The page widget has no object name yet, so an empty line is printed.
        EXPECT_EQ(f.run(QStringLiteral("begin Print(PluginFactory.GetParent.Name); end.")),
                  QString());
        page.widget.setObjectName(QStringLiteral("TabSheet"));
        EXPECT_EQ(f.run(QStringLiteral("begin Print(PluginFactory.GetParent.Name); end.")),
                  QStringLiteral("TabSheet"));
    }
    // The page is gone: nothing dangles.
    EXPECT_EQ(factory.GetControl(QStringLiteral("Edit1")), nullptr);
    // Page has gone out of scope and destroyed its widget; the factory is expected to give nil
    // rather than a dangling pointer.
    EXPECT_EQ(f.run(QStringLiteral("begin if PluginFactory.GetControl('Edit1') = nil then "
                                   "Print('nil'); end.")),
              QStringLiteral("nil"));
}

TEST(PluginPage, AControlKeptByAScriptOutlivingItsPageHasNoName)
{
    PluginFixture f;
    auto page = std::make_unique<Page>();
    f.write(QStringLiteral("keep.rops"),
            "var Kept: TWinControl;\n"
            "function Keep: Boolean; begin Kept := PluginFactory.GetControl('Delimiter');\n"
            "  Result := Kept <> nil; end;\n"
            "function Show: Boolean; begin Print('[' + Kept.Name + ']'); Result := True; end;\n"
            "function InitPlugin: Boolean; begin Result := True; end;\nbegin end.");
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    // As an export dialog shows the plug-in's page.
    ASSERT_TRUE(f.host->RunPluginByteCode(&page->widget, f.host->Factory().m_sPluginByteCode));
    Mq::Core::TMemManager other;
    ASSERT_TRUE(f.host->CallPluginFunction({}, other, QStringLiteral("Keep")));
    // Clears the output of the earlier calls, so only the two Show lines are compared.
    f.printed.clear();
    ASSERT_TRUE(f.host->CallPluginFunction({}, other, QStringLiteral("Show")));
    // Destroys the page and every child, including the Delimiter edit that Kept refers to.
    page.reset();
    ASSERT_TRUE(f.host->CallPluginFunction({}, other, QStringLiteral("Show")));
    EXPECT_EQ(f.printed, (QStringList{"[Delimiter]", "[]"}));
}

TEST(PluginLogWindow, ShowsTheLinesOfAFailedLoadReadOnly)
{
    PluginFixture f;
    f.write(QStringLiteral("broken.rops"), "function InitPlugin: Boolean; begin Result := ; end;\n"
                                           "begin end.");
    // "Result := ;" does not compile, so the load fails and the log ends with the compiler's
    // lines.
    ASSERT_FALSE(f.host->LoadPlugins(f.folder()));
    const QStringList log = f.host->Log();
    ASSERT_GE(log.size(), 3);
    Widgets::TPluginForm form;
    form.SetLog(log);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("PluginForm"));
    QPlainTextEdit *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    ASSERT_EQ(memo, form.Memo1());
    EXPECT_TRUE(memo->isReadOnly());
    // Join and split round-trip the log exactly, line for line.
    EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')), log);
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("Compiling: ")));
    EXPECT_TRUE(memo->toPlainText().endsWith(QStringLiteral("Compiling failed")));
    // A second load's lines replace the first's.
    form.SetLog({QStringLiteral("Compiling: other.rops")});
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Compiling: other.rops"));
}

TEST(PluginLogWindow, OkAndCancelBothCloseIt)
{
    for (const char *button : {"OkButton", "CancelButton"}) {
        Widgets::TPluginForm form;
        form.SetLog({QStringLiteral("Compiling: a.rops")});
        QPushButton *b = form.findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        // A zero-delay timer queues the click to run inside exec's event loop; clicking before
        // exec would leave exec waiting for a click.
        QTimer::singleShot(0, b, &QPushButton::click);
        form.exec();
        EXPECT_FALSE(form.isVisible()) << button;
        // OkButton must end the dialog as Accepted and CancelButton as Rejected.
        EXPECT_EQ(form.result(), QString::fromLatin1(button) == QLatin1String("OkButton")
                                     ? QDialog::Accepted
                                     : QDialog::Rejected);
    }
}

// By hand: writes the log window of a failed load to $MQ_SCREENSHOT (a PNG file) to look at.
TEST(PluginLogWindow, DISABLED_Screenshot)
{
    PluginFixture f;
    // One good and one broken plug-in, so the picture shows the lines of a successful load as well
    // as those of a failed one.
    f.write(QStringLiteral("a_good.rops"), PluginFixture::exporter("Good"));
    f.write(QStringLiteral("b_broken.rops"),
            "function InitPlugin: Boolean;\nbegin\n  Result := Undeclared + 1;\nend;\nbegin end.");
    ASSERT_FALSE(f.host->LoadPlugins(f.folder()));
    Widgets::TPluginForm form;
    form.SetLog(f.host->Log());
    form.show();
    form.grab().save(qEnvironmentVariable("MQ_SCREENSHOT"));
}

} // namespace

TEST(PluginLogWindow, F1OpensThePlugInsPage)
{
    Widgets::TPluginForm form;
    const auto table =
        Mq::Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
    // Looks up the help context of the form's first child widget and expects the help data to map
    // it to plugins.html.
    EXPECT_EQ(
        table.page(Mq::Platform::Help::HelpKeyFilter::contextFor(form.findChild<QWidget *>())),
        "plugins.html");
}
