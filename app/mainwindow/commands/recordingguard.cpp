// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingguard.h"

#include "../session.h"
#include "modeids.h"
#include "timingids.h"
#include "videoids.h"
#include "windowids.h"

#include <platform/prompts/prompts.h>

#include <QHash>

namespace Mq::App {

namespace {

// The commands that wait, with what the message calls them.
const QHash<QString, QString> &waiting()
{
    static const QHash<QString, QString> commands = [] {
        const std::pair<const char *, const char *> list[] = {
            // The mode switches: each would take the video area (and video cache mode the
            // recording itself) from the take.
            {Cmd::ModesRecordmode.name, "switching video cache mode off"},
            {Cmd::EditModesFullScreen.name, "switching to full screen"},
            {Cmd::FullscreenModeButton.name, "switching to full screen"},
            {Cmd::EditModesWordEdit.name, "switching to word edit mode"},
            {Cmd::WordModeButton.name, "switching to word edit mode"},
            {Cmd::EditModesDisplayMode.name, "switching to display mode"},
            {Cmd::DisplayModeButton.name, "switching to display mode"},
            // The frame rate and the clip folder are the recording's.
            {Cmd::SetupPreferences.name, "changing the preferences"},
            {Cmd::VideoVideofilemanager.name, "opening the video clip manager"},
            {Cmd::VideoVideoManagerButton.name, "opening the video clip manager"},
            {Cmd::SetupVideoConfiguration.name, "opening the video configuration"},
            {Cmd::SetupOnOff.name, "switching the video off"},
            {Cmd::SetupVideoSource.name, "opening the capture device's settings"},
            {Cmd::SetupVideoFormat.name, "opening the capture device's settings"},
            {Cmd::SetupVideoDisplay.name, "opening the capture device's settings"},
            // Each needs a clip; the take becomes one when it is stopped. The clip menu's items
            // are no commands: they ask by their own names.
            {Cmd::VideoVideoPlay.name, "playing a clip"},
            {Cmd::VideoPlayButton.name, "playing a clip"},
            {"PlayFileItem", "playing another clip"},
            {"SelectVideoDirectory", "choosing another video folder"},
            {Cmd::VideoLiveVideoInput.name, "showing live video"},
            {Cmd::VideoLiveButton.name, "showing live video"},
            {Cmd::VideoAdjustvideotimecode1.name, "adjusting the video time code"},
            {Cmd::VideoScanVideoContent.name, "scanning the video"},
            {Cmd::VideoScanVideoAndAudioStreams.name, "scanning the video"},
            {Cmd::VideoCorrectCuesToScenechanges.name, "fitting cues to scene changes"},
            {Cmd::VideoCheckForDroppedFrames.name, "checking for added frames"},
            {Cmd::VideoCorrectEverything.name, "correcting the time codes"},
        };
        QHash<QString, QString> h;
        for (const auto &[name, what] : list)
            h.insert(QString::fromLatin1(name), QString::fromLatin1(what));
        return h;
    }();
    return commands;
}

} // namespace

RecordingGuard::RecordingGuard(const ModeFlags &modes, Platform::Prompts::Prompts &prompts)
    : m_modes(modes), m_prompts(prompts)
{}

bool RecordingGuard::Refuses(const QString &name) const
{
    const auto found = waiting().constFind(name);
    return found != waiting().constEnd() && refuse(found.value());
}

bool RecordingGuard::refuse(const QString &what) const
{
    if (!m_modes.Recording)
        return false;
    m_prompts.message(Platform::Prompts::Kind::Information,
                      QStringLiteral("A recording is running. Stop it before ") + what +
                          QLatin1Char('.'),
                      Platform::Prompts::Button::Ok);
    return true;
}

} // namespace Mq::App
