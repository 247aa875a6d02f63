// SPDX-License-Identifier: GPL-3.0-or-later
#include <media/boards/boarddriver.h>
#include <media/boards/simboards.h>
#include <media/boards/timecodecardform.h>

#include <core/logging.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <deque>

using namespace Mq::Media;

namespace {

// Returns the queued answers in order and false once the queue is empty. It records every question
// and every error it is shown.
class ScriptedPrompts final : public IBoardPrompts
{
public:
    bool Confirm(const QString &text) override
    {
        asked.append(text);
        const bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    void ShowError(const QString &text) override { errors.append(text); }

    std::deque<bool> answers;
    QStringList asked;
    QStringList errors;
};

// The first read of an absent setting stores its default without counting a write. Only WriteBool
// raises writes, which the tests use to check that the form writes exactly once.
class MemorySettings final : public IBoardSettings
{
public:
    bool ReadOrCreateBool(const QString &name, bool defaultValue) override
    {
        if (!values.contains(name))
            values[name] = defaultValue;
        return values[name];
    }
    void WriteBool(const QString &name, bool value) override
    {
        values[name] = value;
        ++writes;
    }
    QMap<QString, bool> values;
    int writes = 0;
};

// The log file of this run, moved into a temporary folder.
class LogCapture
{
public:
    // Both home variables must point into the temporary folder before the log is reset and
    // reinitialised, so that the log file of this run is created there.
    LogCapture()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        Mq::Core::ResetLogForTests();
        Mq::Core::InitLogFile();
    }
    ~LogCapture() { Mq::Core::ResetLogForTests(); }
    QString text() const
    {
        QFile f(Mq::Core::LogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

// Members are destroyed in reverse order. The form goes first, closing its board while the drivers
// and prompts it references still exist, and the clock goes last, outliving the machine that reads
// it.
struct Rig
{
    // The tape is parked at 10:00:00:00 whenever the driver spec creates a simulated machine.
    explicit Rig(const char *driver)
    {
        QStringList warnings;
        drivers = CreateBoardDrivers(driver, warnings, &clock);
        if (drivers.machine)
            drivers.machine->Locate("10:00:00:00");
        form = std::make_unique<TTimeCodeCardForm>(*drivers.pcl, *drivers.adrienne, prompts);
        form->SetPreferences(&settings);
    }
    std::vector<std::string> pclCallNames() const
    {
        std::vector<std::string> names;
        for (const BoardCall &c : drivers.simPcl->Calls())
            names.push_back(c.name);
        return names;
    }

    ManualClock clock;
    BoardDrivers drivers;
    ScriptedPrompts prompts;
    MemorySettings settings;
    std::unique_ptr<TTimeCodeCardForm> form;
};

} // namespace

// 0xD000 is the fifth probe address, so probing stops after five calls. The PCL board is never
// opened once the probed board answers.
TEST(TimeCodeCardForm, FindsAnAdrienneBoardFirstAndStopsProbingThere)
{
    Rig rig("sim-adrienne@$D000,sim-pcl");
    rig.form->OpenReader(576);
    EXPECT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::Adrienne);
    std::vector<int64_t> probed;
    for (const BoardCall &c : rig.drivers.simAdrienne->Calls())
        probed.push_back(c.args.at(0));
    EXPECT_EQ(probed, (std::vector<int64_t>{0xC000, 0xC400, 0xC800, 0xCC00, 0xD000}));
    EXPECT_TRUE(rig.drivers.simPcl->Calls().empty()); // TimeCardAddress unused
    rig.form->ReadTimeCode();
    EXPECT_EQ(rig.form->TimeCodeText(), "10:00:00:00");
}

// Handle 7 is what the simulated PCL board returns. 0x10000000 is 10:00:00:00 packed as BCD, read
// once and passed straight to eventTime.
TEST(TimeCodeCardForm, OpensAPclBoardInTheLibrarysCallOrder)
{
    Rig rig("sim-pcl");
    rig.form->OpenReader(576);
    ASSERT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::Alpermann);
    const auto &calls = rig.drivers.simPcl->Calls();
    ASSERT_EQ(calls.size(), 6u);
    const int64_t code = 0x10000000;
    EXPECT_EQ(calls[0], (BoardCall{"open", {576}, 0}));
    EXPECT_EQ(calls[1].name, "getVersion");
    EXPECT_EQ(calls[2], (BoardCall{"getRegSync", {7, 3}, 0}));
    EXPECT_EQ(calls[3], (BoardCall{"getRegSync", {7, 1}, 0}));
    EXPECT_EQ(calls[4], (BoardCall{"getTc", {7, code}, 0}));
    EXPECT_EQ(calls[5], (BoardCall{"eventTime", {7, code}, 0}));
    EXPECT_EQ(rig.form->TimeCodeText(), "00:00:00:00"); // until the first read
    EXPECT_TRUE(rig.prompts.asked.isEmpty());

    // The running machine moves the text; a user without a board sees the same.
    rig.drivers.machine->Play();
    rig.clock.Advance(1000);
    rig.form->ReadTimeCode();
    EXPECT_EQ(rig.form->TimeCodeText(), "10:00:01:00");
}

// The form writes the setting once in every case. The written value is true only when checking is
// on and the answer is No. An absent setting is created as false, so no question is asked.
TEST(TimeCodeCardForm, AsksAboutAMissingBoardOnlyWhenTheSettingSaysSo)
{
    struct Case
    {
        const char *driver;
        std::optional<bool> check; // nullopt: setting absent
        std::optional<bool> answer;
        bool asked;
        bool written;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, false, false},
        {"none", false, std::nullopt, false, false},
        {"none", true, true, true, false},          // Yes: no further questions
        {"none", true, false, true, true},          // No: asked again next start
        {"sim-pcl@0x300", true, false, true, true}, // board on another address = no board
    };
    for (const Case &c : cases) {
        Rig rig(c.driver);
        if (c.check)
            rig.settings.values[CheckForReaderSetting] = *c.check;
        if (c.answer)
            rig.prompts.answers.push_back(*c.answer);
        rig.form->OpenReader(576);
        EXPECT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::NoBoard);
        EXPECT_EQ(rig.prompts.asked.size(), c.asked ? 1 : 0) << c.driver;
        if (c.asked) {
            EXPECT_EQ(rig.prompts.asked.at(0),
                      "Note! No time code reader available on this system. Is this correct?");
        }
        EXPECT_EQ(rig.settings.writes, 1);
        EXPECT_EQ(rig.settings.values.value(CheckForReaderSetting), c.written);
    }
}

// Only the first case logs, because checking is on there. The second failure stays silent. An
// unparseable address skips the PCL board entirely, so it records no calls.
TEST(TimeCodeCardForm, LogsAFailedOpenOnlyWhenCheckingAndNonNumericAddresses)
{
    LogCapture log;
    {
        Rig rig("sim-pcl");
        rig.settings.values[CheckForReaderSetting] = true;
        rig.drivers.simPcl->SetOpenFailure(-3, "Board busy");
        rig.form->OpenReader(576);
        EXPECT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::NoBoard);
    }
    {
        Rig rig("sim-pcl");
        rig.drivers.simPcl->SetOpenFailure(-4, "Quiet failure");
        rig.form->OpenReader(576);
    }
    {
        Rig rig("sim-pcl");
        rig.form->OpenReaderWithAddressText("$24G");
        EXPECT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::NoBoard);
        EXPECT_TRUE(rig.drivers.simPcl->Calls().empty());
        rig.form->OpenReaderWithAddressText("$240");
        EXPECT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::Alpermann);
    }
    const QString text = log.text();
    EXPECT_TRUE(text.contains("Error starting Alpermann timecode reader while : Board busy\r\n"));
    EXPECT_FALSE(text.contains("Quiet failure"));
    EXPECT_TRUE(text.contains("TimeCardAddress \"$24G\" is not a number"));
}

TEST(TimeCodeCardForm, TurnsBoardWordsAndTextsIntoTimeCodeText)
{
    Rig rig("sim-pcl");
    rig.form->OpenReader(576);
    // Nibbles are printed as hex digits, so non-decimal values show as A–F rather than being
    // refused.
    for (auto [bcd, text] : {std::pair{0x10203040u, "10:20:30:40"},
                             {0x0A000000u, "0A:00:00:00"},
                             {0x00000000u, "00:00:00:00"},
                             {0xFFFFFFFFu, "FF:FF:FF:FF"}}) {
        rig.drivers.simPcl->ForceBcd(bcd);
        rig.form->ReadTimeCode();
        EXPECT_EQ(rig.form->TimeCodeText(), text);
    }

    Rig adrienne("sim-adrienne");
    adrienne.form->OpenReader(576);
    // Text from the probed board is cut to 11 characters. Any control or non-ASCII byte in those
    // 11 replaces the whole reading with the empty placeholder.
    for (auto [raw, text] : {std::pair{"01:02:03:04", "01:02:03:04"},
                             {"01:02:03:04 and a very long tail", "01:02:03:04"},
                             {"01:02\x01"
                              "03:04",
                              "__:__:__:__"},
                             {"\xff\xfe", "__:__:__:__"}}) {
        adrienne.drivers.simAdrienne->ForceText(std::string(raw));
        adrienne.form->ReadTimeCode();
        EXPECT_EQ(adrienne.form->TimeCodeText(), text) << raw;
    }
}

// Resync closes and reopens at the stored address and repeats the sync calls, but skips
// getVersion. The shown text stays at two seconds even though the tape has run three.
TEST(TimeCodeCardForm, ResyncReopensKeepsTheTextAndSurvivesAFailedReopen)
{
    Rig rig("sim-pcl");
    rig.form->OpenReader(576);
    rig.drivers.machine->Play();
    rig.clock.Advance(2000);
    rig.form->ReadTimeCode();
    EXPECT_EQ(rig.form->TimeCodeText(), "10:00:02:00");
    rig.clock.Advance(1000);
    rig.drivers.simPcl->ClearCalls();

    rig.form->Resync();
    EXPECT_EQ(rig.pclCallNames(), (std::vector<std::string>{"close", "open", "getRegSync",
                                                            "getRegSync", "getTc", "eventTime"}));
    EXPECT_EQ(rig.drivers.simPcl->Calls()[1].args, (std::vector<int64_t>{576}));
    EXPECT_EQ(rig.form->TimeCodeText(), "10:00:02:00"); // as read, not converted
    EXPECT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::Alpermann);

    // The board has already opened once, so the very next open fails.
    rig.drivers.simPcl->FailNextReopen(-5, "Board busy");
    rig.form->Resync();
    EXPECT_EQ(rig.form->ReaderKind(), TTimeCodeCardForm::NoBoard);
    ASSERT_EQ(rig.prompts.errors.size(), 1);
    EXPECT_EQ(rig.prompts.errors.at(0),
              "Fatal Error starting Alpermann timecode reader while pclOpen: Board busy");
    // The kind is now NoBoard, so these calls reach no board. The count is 0 because Resync closed
    // the handle before the failed open.
    rig.form->Resync(); // no board any more: nothing happens
    rig.form->ReadTimeCode();
    EXPECT_EQ(rig.drivers.simPcl->OpenHandles(), 0);
}

// Resync brings the open count back to 1, and destruction closes it, giving two closes in total.
TEST(TimeCodeCardForm, DestructionClosesAnOpenBoardOnce)
{
    Rig rig("sim-pcl");
    rig.form->OpenReader(576);
    rig.form->Resync();
    EXPECT_EQ(rig.drivers.simPcl->OpenHandles(), 1);
    rig.form.reset();
    EXPECT_EQ(rig.drivers.simPcl->OpenHandles(), 0);
    EXPECT_EQ(rig.pclCallNames().back(), "close");
    int closes = 0;
    for (const std::string &name : rig.pclCallNames())
        closes += name == "close";
    EXPECT_EQ(closes, 2); // one by Resync, one at the end
}
