// SPDX-License-Identifier: GPL-3.0-or-later
// A main window over in-memory services: settings in a given hive, queued prompts, fake formats
// and a recording mail launcher. Offscreen.
#pragma once

#include <app/layout/layoutsettings.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/tests/scriptededitingdialogs.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/fileformats.h>
#include <app/startup/videohandler.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <platform/mail/mailer.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <QColor>
#include <QFont>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace Mq::App::Testing {

// Opens files whose name contains "ok" with three subtitles and "empty" with none; any other
// fails with the reason "The file is too short."; saves when saveWorks.
class FakeFormats final : public IFileFormats
{
public:
    bool Open(const QString &fileName, Core::TMemManager &document, QStringList &) override;
    bool Save(const QString &fileName, Core::TMemManager &, QStringList &) override;
    bool CanSave(const QString &fileName) const override { return fileName.endsWith(".pac"); }
    // Records "<name> with cues" or "<name> without cues".
    bool SaveText(const QString &fileName, Core::TMemManager &, bool withCues,
                  QStringList &) override;
    // Names containing "texts" open as three subtitles "<name> i" with cues i s..i s + 1 s;
    // names containing "fail" never save; openWarnings come with every successful open.
    QStringList openWarnings;
    bool saveWorks = true;
    QStringList saved;
};

struct FakeLauncher final : Platform::Mail::Launcher
{
    bool start(const QString &program, const QStringList &arguments) override
    {
        calls.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char('|')));
        return true;
    }
    QStringList calls;
};

struct FakeVideo final : IVideoHandler
{
    Mq::Media::EngineState PlayState() const override { return Mq::Media::EngineState(playState); }
    void Stop() override
    {
        ++stops;
        if (onStop)
            onStop();
    }
    void StartPreview() override { ++previews; }
    void GenerateTimeCodes() override { ++regenerated; }
    bool HasFrameOfTimeCode(int32_t) const override { return true; }
    void SeekToTimeCode(int32_t ms) override { log(QStringLiteral("SeekToTimeCode %1").arg(ms)); }
    void SeekToFirstFrame() override {}
    void ResizeVideoWindow() override {}
    bool Busy() const override { return busy; }
    bool EnableStillImages() const override { return stillImages; }
    bool DisableDisplayModeActivation() const override { return noDisplayModeKeys; }
    int playState = -1, stops = 0, previews = 0, regenerated = 0;
    bool busy = false, stillImages = false, noDisplayModeKeys = false;
    bool capture = false; // HasCaptureDevice

    // The video commands' side: a clip of frameCount frames at 25 fps whose frame f carries the
    // time code f x 40 ms; every call is logged in calls.
    static constexpr int64_t Frame = 400000; // 100-ns units
    bool SetPreferences(const VideoSurfaces &s) override
    {
        surfaces = s;
        ++preferenceCalls;
        return true;
    }
    bool Play() override
    {
        log(QStringLiteral("Play"));
        playState = 0;
        return true;
    }
    bool StopVideo() override
    {
        log(QStringLiteral("StopVideo"));
        if (!stopWorks)
            return false;
        playState = 5;
        return true;
    }
    bool StopGraph() override { return log(QStringLiteral("StopGraph")), true; }
    bool StepForward(bool pause, int64_t n) override
    {
        log(QStringLiteral("StepForward %1 %2").arg(pause).arg(n));
        if (stepsLeft == 0)
            return false;
        --stepsLeft;
        if (stepMoves)
            position += n * Frame;
        return true;
    }
    bool StepBackward(bool pause, int64_t n) override
    {
        log(QStringLiteral("StepBackward %1 %2").arg(pause).arg(n));
        position = std::max<int64_t>(0, position - n * Frame);
        return true;
    }
    bool JumpForward() override { return log(QStringLiteral("JumpForward")), true; }
    bool JumpBackward() override { return log(QStringLiteral("JumpBackward")), true; }
    void ChangeSpeed(bool faster) override { log(QStringLiteral("ChangeSpeed %1").arg(faster)); }
    double GetSpeedStep(int32_t offset) const override { return offset > 0 ? 2.5 : -2.0; }
    bool GotoNextSceneChange(bool first) override
    {
        return log(QStringLiteral("GotoNextSceneChange %1").arg(first)), true;
    }
    void GotoPreviousSceneChange() override { log(QStringLiteral("GotoPreviousSceneChange")); }
    void SeekToFrame(int32_t f) override
    {
        log(QStringLiteral("SeekToFrame %1").arg(f));
        position = f * Frame;
    }
    void TrackBarChange(int f) override
    {
        log(QStringLiteral("TrackBarChange %1").arg(f));
        position = f * Frame;
    }
    void SeekToPosition(int64_t p) override
    {
        log(QStringLiteral("SeekToPosition %1").arg(p / Frame));
        position = p;
    }
    int64_t GetCurrentPosition() const override { return position; }
    int64_t GetFrameDuration() const override { return Frame; }
    int32_t GetCurrentFrame() const override { return int32_t(position / Frame); }
    int32_t GetCurrentTimeCode() const override { return codeOf(GetCurrentFrame()); }
    int32_t GetFrameCount() const override { return frameCount; }
    int32_t GetTimeCodeCount() const override { return frameCount; }
    int32_t GetTimeCodeOfFrame(int32_t f) const override
    {
        return f >= 0 && f < frameCount ? codeOf(f) : -1;
    }
    int32_t FindFrameOfTimeCode(int32_t ms) const override
    {
        return ms >= 0 && ms / 40 < frameCount ? ms / 40 : -1;
    }
    int32_t FindSceneChangeNear(int32_t frame, int32_t window) const override
    {
        for (int32_t d = 0; d <= window; ++d)
            for (int32_t f : {frame - d, frame + d})
                if (scenes.contains(f))
                    return f;
        return frame;
    }
    void ShiftTimeCodes(int32_t offset, int32_t from, int32_t to) override
    {
        log(QStringLiteral("ShiftTimeCodes %1 %2 %3").arg(offset).arg(from).arg(to));
        for (int32_t &code : codes)
            if (code >= from && code <= to)
                code += offset * 40;
    }
    // Each picture is 4x4 and its grey level is its frame number.
    bool GrabThumbnails(QList<QImage> &images, int64_t start) override
    {
        log(QStringLiteral("GrabThumbnails %1 %2").arg(images.size()).arg(start / Frame));
        lentThumbnails = images;
        for (qsizetype k = 0; k < images.size(); ++k) {
            // A variable-frame-rate clip has no frame there: the slot keeps what it was lent.
            if (absentFrames.contains(int(start / Frame + k)))
                continue;
            images[k] = QImage(4, 4, QImage::Format_RGB32);
            const int g = int(start / Frame + k);
            images[k].fill(QColor(g, g, g));
        }
        return true;
    }
    void ScanVideo() override
    {
        log(QStringLiteral("ScanVideo"));
        if (onScan)
            onScan();
    }
    void CheckForDroppedFrames() override { log(QStringLiteral("CheckForDroppedFrames")); }
    bool HasCaptureDevice() const override { return capture; }
    bool StartRecording() override { return log(QStringLiteral("StartRecording")), false; }
    void SetCaptureFileName(const QString &name) override { captureFile = name; }
    QString GetCaptureFileName() const override { return captureFile; }
    QStringList GetWarnings() const override { return warnings; }
    void SetRecordingDuration(int64_t seconds) override { recordingSeconds = seconds; }
    int64_t GetRecordingDuration() const override { return recordingSeconds; }
    int64_t LastStopFrame() const override { return lastStop; }
    void SetLastStopFrame(int64_t f) override { lastStop = f; }
    bool EnableSceneDetection() const override { return sceneDetection; }
    void SetBusy(bool on) override { busy = on; }
    void AbortCurrentOperation() override { log(QStringLiteral("AbortCurrentOperation")); }
    void SetPreviewMode() override { log(QStringLiteral("SetPreviewMode")); }
    void TearDownGraph() override { log(QStringLiteral("TearDownGraph")); }

    int32_t codeOf(int32_t f) const
    {
        if (!codes.isEmpty())
            return f >= 0 && f < codes.size() ? codes[f] : -1;
        return f * 40;
    }
    void log(const QString &call) { calls << call; }
    QStringList calls;
    VideoSurfaces surfaces;
    int preferenceCalls = 0;
    bool stopWorks = true, sceneDetection = false;
    QList<int> absentFrames;      // frames GrabThumbnails leaves untouched
    QList<QImage> lentThumbnails; // the pictures the last grab was lent
    int64_t position = 0, lastStop = 0;
    int64_t recordingSeconds = 7200; // the engine's own default
    int32_t frameCount = 1000;
    int stepsLeft = -1; // steps that succeed; -1: all
    bool stepMoves = true;
    QList<int32_t> codes;  // the time codes of the frames when set (else frame x 40 ms)
    QList<int32_t> scenes; // frames with a scene change
    QString captureFile;
    QStringList warnings;
    std::function<void()> onScan, onStop;
};

// The dialogs of the command areas, scripted: each records that it opened ("ChooseBackup",
// "ShowDriverDialog Video Source", ...) and gives the answer set here. The preferences window
// records its start pages apart and runs onPreferences in its place.
class ScriptedDialogs final : public FileDialogs, public VideoDialogs, public ToolDialogs
{
public:
    QString ChooseBackup() override { return open(QStringLiteral("ChooseBackup")), backup; }
    QString ChooseOpenFile(int &) override { return openFile ? openFile() : QString(); }
    QString ChooseSaveFile(const QString &suggestion, int &) override
    {
        return saveFile ? saveFile(suggestion) : QString();
    }
    bool CanImport() override { return importFormats; }
    ImportedDocument Import() override
    {
        open(QStringLiteral("Import"));
        return importAnswer ? importAnswer() : ImportedDocument{};
    }
    std::optional<QStringList> Export(Core::TMemManager &document, const QFont &font) override
    {
        open(QStringLiteral("Export"));
        exportedCount = document.Count();
        exportFont = font;
        return exportWarnings;
    }
    void Print(const PrintJob &job) override { print(QStringLiteral("Print"), job); }
    void PrintPreview(const PrintJob &job) override { print(QStringLiteral("PrintPreview"), job); }
    bool ShowVideoConfiguration() override
    {
        return open(QStringLiteral("ShowVideoConfiguration")), configurationAccepted;
    }
    void ShowPostCaptureDialog() override { open(QStringLiteral("ShowPostCaptureDialog")); }
    void ShowClipManager() override { open(QStringLiteral("ShowClipManager")); }
    void ShowDriverDialog(const QString &title) override
    {
        open(QStringLiteral("ShowDriverDialog ") + title);
    }
    bool ShowRecordingStatus() override
    {
        return open(QStringLiteral("ShowRecordingStatus")), true;
    }
    void CloseRecordingStatus() override { open(QStringLiteral("CloseRecordingStatus")); }
    FitRangeAnswer ChooseFitRange() override
    {
        return open(QStringLiteral("ChooseFitRange")), fitRange;
    }
    QString ChooseFolder(const QString &start) override
    {
        return open(QStringLiteral("ChooseFolder ") + start), folder;
    }
    void ShowPreferences(const QString &startPage, Editing::Spell::SpellEngine &) override
    {
        preferencePages.append(startPage);
        if (onPreferences)
            onPreferences(startPage);
    }
    void PreferencesApplied() override { ++preferencesApplied; }
    void ShowKeyboardConfiguration() override { open(QStringLiteral("ShowKeyboardConfiguration")); }
    void BatchConvert(const QFont &) override { open(QStringLiteral("BatchConvert")); }
    void FileCompare(const QFont &, const QString &fileName) override
    {
        open(QStringLiteral("FileCompare ") + fileName);
    }

    QStringList opened;
    QStringList preferencePages;
    std::function<void(const QString &startPage)> onPreferences; // what the subtitler changes
    int preferencesApplied = 0;
    QString backup;                     // ChooseBackup's answer (empty: cancelled)
    bool configurationAccepted = false; // ShowVideoConfiguration's answer
    FitRangeAnswer fitRange;            // ChooseFitRange's answer (not confirmed: cancelled)
    QString folder;                     // ChooseFolder's answer (empty: cancelled)
    // The file choices' answers (unset: cancelled).
    std::function<QString()> openFile;
    std::function<QString(const QString &suggestion)> saveFile;
    bool importFormats = true;                      // CanImport's answer
    std::function<ImportedDocument()> importAnswer; // what the import read (unset: cancelled)
    std::optional<QStringList> exportWarnings;      // Export's answer (none: cancelled)
    int exportedCount = -1;                         // the subtitles the export was given
    QFont exportFont;
    // What each print was given: its title, selection, font and the current subtitle's text.
    struct PrintedJob
    {
        QString title;
        int first = -1, last = -1;
        QFont font;
        QString currentText;
    };
    QList<PrintedJob> printed;

private:
    void open(const QString &what) { opened.append(what); }
    void print(const QString &what, const PrintJob &job)
    {
        open(what);
        printed.append({job.title, job.first, job.last, job.font,
                        job.document.GetAllIntoLargeString(job.document.GetCurrent(), true)});
    }
};

class WindowFixture
{
public:
    // hive: null for a fresh in-memory one. windowPrompts: what the window asks through (null:
    // the queued prompts below); not owned. videoArea: the window's video area (null: a plain
    // black widget); the window takes it.
    explicit WindowFixture(Platform::Registry::Hive *hive = nullptr,
                           Platform::Prompts::Prompts *windowPrompts = nullptr,
                           QWidget *videoArea = nullptr);
    ~WindowFixture();

    Platform::Registry::Hive &hive() { return *m_hive; }
    // A document of count subtitles "Text i" (bottom row), cues 1 s apart (none when not cued),
    // loaded as on start-up.
    void loadDocument(int count, bool cued = true);

    std::unique_ptr<Platform::Registry::Hive> ownHive;
    Platform::Registry::Hive *m_hive;
    std::unique_ptr<Core::TRegistryManager> store;
    DocumentHolder document;
    Preferences preferences{QStringLiteral("/tmp")};
    LayoutSettings layout;
    Platform::Prompts::TestPrompts prompts;
    VideoHandlerHolder video;
    FakeFormats formats;
    FakeLauncher launcher;
    Platform::Mail::Mailer mailer{launcher};
    ScriptedDialogs dialogs;
    // How the window opens the change log and the log file.
    std::function<bool(const QUrl &)> openUrl = &QDesktopServices::openUrl;
    // The edit and range commands' windows: the window's own unless a test scripts one.
    ScriptedEditingDialogs editing;
    std::unique_ptr<TForm1> window;
    std::unique_ptr<WindowEditingDialogs> realEditing;
};

} // namespace Mq::App::Testing
