// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingguard.h"

#include "../session.h"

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
            {"ModesRecordmode", "switching video cache mode off"},
            {"EditModesFullScreen", "switching to full screen"},
            {"FullscreenModeButton", "switching to full screen"},
            {"EditModesWordEdit", "switching to word edit mode"},
            {"WordModeButton", "switching to word edit mode"},
            {"EditModesDisplayMode", "switching to display mode"},
            {"DisplayModeButton", "switching to display mode"},
            // The frame rate and the clip folder are the recording's.
            {"SetupPreferences", "changing the preferences"},
            {"VideoVideofilemanager", "opening the video clip manager"},
            {"VideoVideoManagerButton", "opening the video clip manager"},
            {"SetupVideoConfiguration", "opening the video configuration"},
            {"SetupOnOff", "switching the video off"},
            {"SetupVideoSource", "opening the capture device's settings"},
            {"SetupVideoFormat", "opening the capture device's settings"},
            {"SetupVideoDisplay", "opening the capture device's settings"},
            // Each needs a clip; the take becomes one when it is stopped.
            {"VideoVideoPlay", "playing a clip"},
            {"VideoPlayButton", "playing a clip"},
            {"PlayFileItem", "playing another clip"},
            {"SelectVideoDirectory", "choosing another video folder"},
            {"VideoLiveVideoInput", "showing live video"},
            {"VideoLiveButton", "showing live video"},
            {"VideoAdjustvideotimecode1", "adjusting the video time code"},
            {"VideoScanVideoContent", "scanning the video"},
            {"VideoScanVideoAndAudioStreams", "scanning the video"},
            {"VideoCorrectCuesToScenechanges", "fitting cues to scene changes"},
            {"VideoCheckForDroppedFrames", "checking for added frames"},
            {"VideoCorrectEverything", "correcting the time codes"},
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
