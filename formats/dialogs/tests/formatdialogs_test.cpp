// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/dialogs/autosaverecoveryform.h>
#include <formats/dialogs/batchfileconvertform.h>
#include <formats/dialogs/exportform.h>
#include <formats/dialogs/importform.h>

#include <core/memmanager.h>
#include <core/widgets/progressform.h>
#include <formats/registry/filefactory.h>
#include <formats/testsupport/documentfixtures.h>
#include <formats/textroutines/textfileroutines.h>
#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/prompts/prompts.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace Mq;
using namespace Mq::Formats;
using namespace Mq::Formats::Dialogs;
using Registry::TExportFile;

namespace {

std::unique_ptr<TExportFile> pluginEntry(Registry::TPluginType type, const char *name,
                                         const char *fileType)
{
    auto entry = TExportFile::Create(type, QLatin1String(name),
                                     QLatin1String(name) + QStringLiteral(" format"),
                                     QLatin1String(fileType));
    entry->FileName = QStringLiteral("test.rops");
    entry->ProcessFileFunction = QStringLiteral("Process");
    return entry;
}

QStringList registryNames(const Registry::TFileFactory &factory)
{
    QStringList names;
    for (int i = 0; i < factory.Count(); ++i)
        names << QStringLiteral("%1 %2")
                     .arg(int(factory.Items(i)->PluginType))
                     .arg(factory.Items(i)->Name);
    return names;
}

struct TextFormats
{
    // anyThread: the routines may run on a batch's worker threads. beforeRead: called as each USF
    // file starts to be read, on the reading thread.
    explicit TextFormats(bool anyThread = false, std::function<void()> beforeRead = {})
    {
        Registry::BuiltInRoutines routines;
        routines.AnyThread = anyThread;
        TextRoutines::AddTextFormatRoutines(routines,
                                            [] { return TextRoutines::TextFormatSettings{}; });
        if (beforeRead)
            routines.LoadUSFFile = [read = routines.LoadUSFFile,
                                    beforeRead](const QString &name, Core::TMemManager &document,
                                                FormatOperation &op) {
                beforeRead();
                return read(name, document, op);
            };
        factory.RegisterBuiltInFormats(routines, nullptr);
    }
    void write(const QString &path, int count)
    {
        auto doc = TestSupport::MakeRandomDocument({.count = count});
        ASSERT_TRUE(
            factory.SaveFile(path, factory.FindByExtension(path, Registry::ptExportFile), *doc));
    }
    // count files stem000.usf, stem001.usf, ... in dir; file i holds subtitles(i) subtitles.
    QStringList writeNumbered(const QString &dir, const char *stem, int count,
                              const std::function<int(int)> &subtitles)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << QDir(dir).filePath(QString::fromLatin1(stem) +
                                        QStringLiteral("%1.usf").arg(i, 3, 10, QChar('0')));
            write(files.last(), subtitles(i));
        }
        return files;
    }
    Registry::TFileFactory factory;
};

// The batch window shown with the files added through its Add files button and DVD STL chosen.
void addFilesForStl(TBatchFileConvertForm &form, const QStringList &files, const QString &out)
{
    form.ChooseFiles = [files](const QString &, const QString &) { return files; };
    form.SetPreferences({false, out});
    form.show();
    form.AddFilesButton()->click();
    form.SubtitleOutputFormatCombo()->setCurrentIndex(form.SubtitleOutputFormatCombo()->findText(
        QStringLiteral("Spruce DVD subtitle format file (.stl)")));
}

// Calls step at every turn of the event loop while the batch's progress window shows, until
// the driver is stopped.
void driveWhileProgressShows(QTimer &driver, TBatchFileConvertForm &form,
                             const std::function<void(Core::Widgets::TProgressForm &)> &step)
{
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [&form, step] {
        auto *progress = form.findChild<Core::Widgets::TProgressForm *>();
        if (progress && progress->isVisible())
            step(*progress);
    });
}

} // namespace

TEST(FormatDialogs, F1InEachWindowOpensThePageAboutIt)
{
    Registry::TFileFactory factory;
    Platform::Prompts::TestPrompts prompts;
    const auto table =
        Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
    TImportForm import(factory, prompts);
    TExportForm exportForm(factory, prompts, {});
    TBatchFileConvertForm batch(factory, prompts);
    TAutoSaveRecoveryForm recovery(prompts);
    const std::pair<QWidget *, const char *> cases[] = {{&import, "import.html"},
                                                        {&exportForm, "export.html"},
                                                        {&batch, "batchconvert.html"},
                                                        {&recovery, "recovery.html"}};
    QList<int> seen;
    for (const auto &[window, page] : cases) {
        // F1 asks for the context of the focused control, a child of the window.
        auto *child = window->findChild<QWidget *>();
        ASSERT_NE(child, nullptr) << page;
        const int context = Platform::Help::HelpKeyFilter::contextFor(child);
        EXPECT_EQ(table.page(context), QString::fromLatin1(page))
            << window->objectName().toStdString();
        EXPECT_FALSE(seen.contains(context)) << "each window has a topic of its own";
        seen.append(context);
    }
}

TEST(ExportForm, ListsItsOwnDvdFormatFirstAndEachPluginFormatOnce)
{
    Registry::TFileFactory factory;
    Platform::Prompts::TestPrompts prompts;
    {
        TExportForm form(factory, prompts, {});
        form.AddFormat(pluginEntry(Registry::ptExportFile, "CSV", "csv"));
        form.AddFormat(pluginEntry(Registry::ptExportFile, "CSV", "txt"));
        // A plug-in's tool arrives through the same call: the Tools menu finds it, the list not.
        form.AddFormat(pluginEntry(Registry::ptTool, "Tidy", ""));
        form.AddFormat(pluginEntry(Registry::ptTool, "Tidy", ""));
        EXPECT_EQ(registryNames(factory), (QStringList{"1 PhilipsDVD", "1 CSV", "0 Tidy"}));
        ASSERT_EQ(form.FormatCount(), 2);
        EXPECT_EQ(form.FileFormatCombo()->item(0)->text(),
                  QStringLiteral("Philips dvd subtitling format (*.zip)"));
        EXPECT_EQ(form.FileFormatCombo()->item(1)->text(), QStringLiteral("CSV format (*.csv)"));

        // Showing selects the first format; choosing another shows its page.
        form.show();
        EXPECT_EQ(form.CurrentEntry()->Name, QStringLiteral("PhilipsDVD"));
        EXPECT_EQ(form.PageControl1()->currentWidget()->objectName(),
                  QStringLiteral("PhilipsDVDTab"));
        form.FileFormatCombo()->setCurrentRow(1);
        EXPECT_EQ(form.PageControl1()->currentWidget(), form.PageOf(QStringLiteral("CSV")));
        EXPECT_EQ(factory.Items(1)->TabSheet, form.PageOf(QStringLiteral("CSV")));
        form.hide();
    }
    // The entries outlive the window: they no longer point at its pages.
    EXPECT_EQ(factory.Items(0)->TabSheet, nullptr);
    EXPECT_EQ(factory.Items(1)->TabSheet, nullptr);
    EXPECT_EQ(factory.Items(1)->Parent, nullptr);
}

TEST(ExportForm, OkSaysWhatIsMissingOrWhyTheExportFailed)
{
    Registry::TFileFactory factory;
    Platform::Prompts::TestPrompts prompts;
    Core::TMemManager document;
    document.AddEmpty();
    // The DVD writer gets the document and the name; it fails the first time.
    QString written;
    bool fail = true;
    TExportForm form(factory, prompts,
                     [&](const QString &name, Core::TMemManager &doc, FormatOperation &op) {
                         if (fail) {
                             op.warn(QStringLiteral("The disk is full."));
                             return false;
                         }
                         written = name;
                         return &doc == &document;
                     });
    form.SetPreferences(nullptr, &document, {});
    form.show();
    form.OkButton()->click();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Specify a filename"));
    EXPECT_TRUE(form.isVisible());

    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("film.zip"));
    form.FilePath()->setText(target);
    form.OkButton()->click();
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[1].text,
              QStringLiteral("Error saving: ") + target + QStringLiteral("\nThe disk is full."));
    // The window stays, with the name, for another try.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.FilePath()->text(), target);

    fail = false;
    form.OkButton()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(written, target);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.asked().size(), 2);
}

TEST(ImportForm, ReadsThroughTheChosenFormatAndReportsAFailure)
{
    TextFormats f;
    Platform::Prompts::TestPrompts prompts;
    TImportForm form(f.factory, prompts);
    QStringList calls;
    auto entry = pluginEntry(Registry::ptImportFile, "Lines", "lst");
    entry->ProcessFileFunction.clear();
    entry->OnLoadFile = [&](const QString &name, Core::TMemManager &doc, FormatOperation &op) {
        calls << name;
        if (!name.endsWith(QStringLiteral(".lst"))) {
            op.warn(QStringLiteral("Not a list."));
            return false;
        }
        doc.AddEmpty();
        return true;
    };
    form.AddFormat(std::move(entry));
    Core::TMemManager document;
    form.SetPreferences(nullptr, &document, {});
    // Browse offers the chosen format and starts in the subtitle folder.
    QString askedFolder, askedFilter;
    form.ChooseFile = [&](const QString &folder, const QString &filter) {
        askedFolder = folder;
        askedFilter = filter;
        return QStringLiteral("/films/a.txt");
    };
    form.SetFolders({false, QStringLiteral("/films")});
    form.show();
    form.BrowseButton()->click();
    EXPECT_EQ(askedFolder, QStringLiteral("/films"));
    EXPECT_EQ(askedFilter, QStringLiteral("Lines format (*.lst)"));
    // Read by the chosen format, whatever the extension says.
    form.OkButton()->click();
    EXPECT_EQ(calls, QStringList{"/films/a.txt"});
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Error loading: /films/a.txt\nNot a list."));
    EXPECT_TRUE(form.isVisible()); // for another try

    const int count = document.Count();
    form.FilePath()->setText(QStringLiteral("/films/b.lst"));
    form.show();
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(document.Count(), count + 1);
    EXPECT_EQ(document.GetMetaData().FileName, QStringLiteral("/films/b.lst"));
}

namespace {

struct BatchFixture
{
    BatchFixture() : form(formats.factory, prompts)
    {
        const QDir input(in.path());
        formats.write(input.filePath("one.usf"), 3);
        formats.write(input.filePath("two.stl"), 4);
        QFile broken(input.filePath("broken.usf"));
        broken.open(QIODevice::WriteOnly);
        broken.write("<?xml version=\"1.0\"?><USFSubtitles><subt");
        broken.close();
        form.ChooseDirectory = [this](const QString &) { return in.path(); };
        form.SetPreferences({false, out.path()});
        form.show();
    }
    void chooseFormat(const QString &text)
    {
        form.SubtitleOutputFormatCombo()->setCurrentIndex(
            form.SubtitleOutputFormatCombo()->findText(text));
    }
    TextFormats formats;
    Platform::Prompts::TestPrompts prompts;
    QTemporaryDir in, out;
    TBatchFileConvertForm form;
};

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

TEST(BatchFileConvertForm, ConvertsAFolderAndKeepsTheFilesThatFailedWithTheirReasons)
{
    BatchFixture f;
    EXPECT_EQ(f.form.OutputDirectory()->text(), f.out.path());
    EXPECT_EQ(f.form.SubtitleOutputFormatCombo()->count(), 2);
    f.form.AddDirectoryButton()->click();
    const QDir input(f.in.path());
    EXPECT_EQ(items(f.form.FilesListBox()),
              (QStringList{input.filePath("broken.usf"), input.filePath("one.usf"),
                           input.filePath("two.stl")}));
    f.chooseFormat(QStringLiteral("Universal subtitle format file (.usf)"));
    f.form.OkButton()->click();

    const QDir output(f.out.path());
    EXPECT_TRUE(QFile::exists(output.filePath("one.usf")));
    EXPECT_TRUE(QFile::exists(output.filePath("two.usf")));
    EXPECT_FALSE(QFile::exists(output.filePath("broken.usf")));
    const QStringList results = items(f.form.ResultsListBox());
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(
        results[0].startsWith(QStringLiteral("Not converted: ") + input.filePath("broken.usf")));
    EXPECT_EQ(results[1], QStringLiteral("Converted: %1 -> %2")
                              .arg(input.filePath("one.usf"), output.filePath("one.usf")));
    // The window stays open with the file that failed, and says so.
    EXPECT_TRUE(f.form.isVisible());
    EXPECT_EQ(items(f.form.FilesListBox()), QStringList{input.filePath("broken.usf")});
    ASSERT_EQ(f.prompts.asked().size(), 1);
    // The reasons stay in the scrolling result list; the message only points there.
    EXPECT_TRUE(
        f.prompts.asked()[0].text.startsWith(QStringLiteral("2 of 3 files were converted.\n")));
    EXPECT_FALSE(f.prompts.asked()[0].text.contains(QStringLiteral("Not converted")));
}

TEST(BatchFileConvertForm, StopLeavesTheWindowAndItsListAndOkCannotStartASecondRun)
{
    BatchFixture f;
    f.form.AddDirectoryButton()->click();
    const QStringList listed = items(f.form.FilesListBox());
    f.chooseFormat(QStringLiteral("Spruce DVD subtitle format file (.stl)"));
    // While the first file converts the subtitler presses Ok again, then Stop.
    struct Clicker final : QObject
    {
        TBatchFileConvertForm *form;
        bool okEnabled = true;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && watched->objectName() == "Progress") {
                okEnabled = form->OkButton()->isEnabled();
                form->accept();
                static_cast<Core::Widgets::TProgressForm *>(watched)->AbortButton()->click();
            }
            return false;
        }
    } clicker;
    clicker.form = &f.form;
    qApp->installEventFilter(&clicker);
    f.form.OkButton()->click();
    qApp->removeEventFilter(&clicker);

    EXPECT_FALSE(clicker.okEnabled);
    EXPECT_EQ(f.form.LastResults().size(), 1);
    EXPECT_TRUE(f.form.isVisible());
    EXPECT_EQ(items(f.form.FilesListBox()), listed);
    EXPECT_TRUE(f.form.OkButton()->isEnabled());
    EXPECT_TRUE(f.prompts.asked().isEmpty());
}

namespace {

// Holds each file's reader until the test lets it go, so the test knows how far a run has got on
// every worker: the first file of each worker waits for the first gate, any file after them for
// the second.
class ReaderGates
{
public:
    explicit ReaderGates(int firstWave) : m_firstWave(firstWave) {}

    // On the reading thread.
    void pass()
    {
        std::unique_lock hold(m_lock);
        const bool &gate = ++m_entered <= m_firstWave ? m_first : m_second;
        // A run that never has every worker under way fails the test instead of hanging it.
        if (!m_opened.wait_for(hold, std::chrono::seconds(30), [&] { return gate; }))
            m_stuck = true;
    }
    int entered() const
    {
        const std::lock_guard hold(m_lock);
        return m_entered;
    }
    bool stuck() const
    {
        const std::lock_guard hold(m_lock);
        return m_stuck;
    }
    void openFirst() { open(m_first); }
    void openSecond() { open(m_second); }

private:
    void open(bool &gate)
    {
        const std::lock_guard hold(m_lock);
        gate = true;
        m_opened.notify_all();
    }
    const int m_firstWave;
    mutable std::mutex m_lock;
    std::condition_variable m_opened;
    int m_entered = 0;
    bool m_first = false, m_second = false, m_stuck = false;
};

} // namespace

// Files converted side by side on worker threads, stopped (by the progress window's Stop or by the
// batch window's Cancel) while every worker is reading a file: the run ends with the files in
// hand, each result in file order with its output written, nothing written for the files after;
// the window is ready for a second run, which converts them all (replacing the first run's
// outputs with consent).
TEST(BatchFileConvertForm, StopDuringAConversionOnEveryCoreLeavesTheWindowReadyForAnotherRun)
{
    const int workers = std::max(1, QThread::idealThreadCount());
    for (const bool byCancel : {false, true}) {
        SCOPED_TRACE(byCancel ? "Cancel in the batch window" : "Stop in the progress window");
        ReaderGates gates(workers);
        TextFormats formats(true, [&] { gates.pass(); });
        Platform::Prompts::TestPrompts prompts;
        QTemporaryDir in, out;
        // More than two files a worker: one each in hand at Stop, one each at most taken before
        // the run has seen it, and some never reached.
        const QStringList files =
            formats.writeNumbered(in.path(), "film", 2 * workers + 2, [](int) { return 20; });
        TBatchFileConvertForm form(formats.factory, prompts);
        addFilesForStl(form, files, out.path());

        // Runs in the batch's own event processing: Stop once a file is being read on every
        // worker, then let those files go on. The first report after Stop ends the run, so from
        // the second report on (the first with a single worker) no further file is started and
        // the ones taken meanwhile may go on too.
        bool stopped = false;
        QTimer driver;
        driveWhileProgressShows(driver, form, [&](Core::Widgets::TProgressForm &progress) {
            if (!stopped) {
                if (gates.entered() < workers)
                    return;
                if (byCancel)
                    form.CancelButton()->click();
                else
                    progress.AbortButton()->click();
                stopped = true;
                gates.openFirst();
            } else if (progress.GetPosition() >= std::min(2, workers)) {
                gates.openSecond();
                driver.stop();
            }
        });
        driver.start();
        form.OkButton()->click();
        driver.stop();
        gates.openFirst();
        gates.openSecond();
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(gates.stuck()) << "a worker never started its file";

        const QList<Batch::BatchFileResult> first = form.LastResults();
        EXPECT_GE(first.size(), workers) << "every file in hand is finished";
        ASSERT_LT(first.size(), files.size());
        qsizetype previous = -1;
        QSet<QString> reported;
        for (const Batch::BatchFileResult &r : first) {
            const qsizetype at = files.indexOf(r.input);
            EXPECT_GT(at, previous) << "results in file order";
            previous = at;
            EXPECT_TRUE(r.converted) << r.messages.join(' ').toStdString();
            reported << r.input;
        }
        for (const QString &file : files)
            EXPECT_EQ(
                QFile::exists(Batch::BatchOutputName(out.path(), file, QStringLiteral("stl"))),
                reported.contains(file))
                << file.toStdString();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.OkButton()->isEnabled());
        EXPECT_EQ(items(form.FilesListBox()), files);

        prompts.queue(Platform::Prompts::Button::YesToAll);
        form.OkButton()->click();
        ASSERT_EQ(form.LastResults().size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            EXPECT_EQ(form.LastResults()[i].input, files[i]);
            EXPECT_TRUE(form.LastResults()[i].converted);
        }
        EXPECT_EQ(prompts.asked().size(), 1); // replacing the first run's outputs, for all files
    }
}

namespace {

// Lets the files of a run be read on worker threads in turn: the n-th file read waits until the
// window has reported n - 1 files done. Tiny files would otherwise all be converted before the
// window first looks at whether it was asked to stop. Files read on the window's own thread are
// never held.
class ReadInTurn
{
public:
    // On the reading thread.
    void pass()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return;
        std::unique_lock hold(m_lock);
        const int turn = m_entered++;
        // A run that never reports fails the test instead of hanging it.
        if (!m_changed.wait_for(hold, std::chrono::seconds(30), [&] { return m_reported >= turn; }))
            m_stuck = true;
    }
    // What the window's progress shows.
    void reported(int done)
    {
        const std::lock_guard hold(m_lock);
        m_reported = done;
        m_changed.notify_all();
    }
    // For the next run.
    void restart()
    {
        const std::lock_guard hold(m_lock);
        m_entered = 0;
        m_reported = 0;
    }
    bool stuck() const
    {
        const std::lock_guard hold(m_lock);
        return m_stuck;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_entered = 0;
    int m_reported = 0;
    bool m_stuck = false;
};

} // namespace

// A run stopped with the batch window's Cancel leaves nothing behind: the next run converts every
// file, whether the files go to worker threads or are converted on the window's own thread.
TEST(BatchFileConvertForm, TheRunAfterACancelledOneConvertsEveryFile)
{
    const int workers = std::max(1, QThread::idealThreadCount());
    for (const bool onWorkers : {false, true}) {
        SCOPED_TRACE(onWorkers ? "on worker threads" : "on the window's thread");
        ReadInTurn gate;
        TextFormats formats(onWorkers, [&] { gate.pass(); });
        Platform::Prompts::TestPrompts prompts;
        QTemporaryDir in, out;
        // More than the workers can have in hand, so that a run stopped early leaves some out.
        const QStringList files = formats.writeNumbered(in.path(), "reel", 2 * workers + 2,
                                                        [](int i) { return 4 + i % 3; });
        TBatchFileConvertForm form(formats.factory, prompts);
        addFilesForStl(form, files, out.path());

        // In the batch's own event processing: once the window has reported a file, Cancel (in
        // the first run only) before the next file may start.
        bool cancelRun = true, cancelled = false;
        QTimer driver;
        driveWhileProgressShows(driver, form, [&](Core::Widgets::TProgressForm &progress) {
            if (cancelRun && !cancelled && progress.GetPosition() >= 1) {
                form.CancelButton()->click();
                cancelled = true;
            }
            gate.reported(progress.GetPosition());
        });
        driver.start();
        form.OkButton()->click();
        ASSERT_TRUE(cancelled);
        ASSERT_LT(form.LastResults().size(), files.size()) << "the first run was not stopped";
        ASSERT_TRUE(form.isVisible());

        cancelRun = false;
        gate.restart();
        prompts.queue(Platform::Prompts::Button::YesToAll); // the first run's outputs
        form.OkButton()->click();
        driver.stop();
        EXPECT_FALSE(gate.stuck());
        QStringList converted;
        for (const Batch::BatchFileResult &r : form.LastResults())
            if (r.converted)
                converted << r.input;
        EXPECT_EQ(converted.join(u'\n').toStdString(), files.join(u'\n').toStdString());
    }
}

TEST(BatchFileConvertForm, ClosesWhenEveryFileConvertedAndRefusesAMissingFolder)
{
    BatchFixture f;
    QFile::remove(QDir(f.in.path()).filePath("broken.usf"));
    f.form.OutputDirectory()->setText(QDir(f.out.path()).filePath(QStringLiteral("missing")));
    f.form.AddDirectoryButton()->click();
    f.form.OkButton()->click();
    ASSERT_EQ(f.prompts.asked().size(), 1);
    EXPECT_TRUE(f.prompts.asked()[0].text.startsWith(
        QStringLiteral("The output directory does not exist: ")));
    EXPECT_TRUE(f.form.isVisible());

    f.form.OutputDirectory()->setText(f.out.path());
    f.form.OkButton()->click();
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
    EXPECT_EQ(f.form.FilesListBox()->count(), 0);
    EXPECT_EQ(f.prompts.asked().size(), 1);
}
