// SPDX-License-Identifier: GPL-3.0-or-later
// The messages the main window takes from other windows (the clip manager, the recording status,
// the preferences, the spelling window's character map), with their ids (the system's own), and
// WindowMessages, which owns the message objects and answers them: stop the clip, make the video
// handler again, regenerate the time codes after a frame-rate change, type the carried text at
// the editor's caret. A stop during a recording and Record go through the video commands, which
// the window connects to the two signals. The services it is given outlive it. GUI thread only.
#pragma once

#include <core/messagecenter.h>

#include <QObject>

#include <cstdint>
#include <memory>

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class IEditorControl;
class VideoHandlerHolder;
struct ModeFlags;

enum class WindowMessage : int32_t {
    StopVideo = 10000,
    RecordVideo = 10001,
    ResetVideoHandler = 10002,
    FrameRateChanged = 10003,
    InsertText = 10100,
};

class WindowMessages final : public QObject, private Core::IMessageSubscriber
{
    Q_OBJECT

public:
    WindowMessages(VideoHandlerHolder &video, Platform::Prompts::Prompts &prompts,
                   const ModeFlags &modes, IEditorControl &editor);
    ~WindowMessages() override;

    // The message object of an id (handed to the windows that send it; also sent by tests).
    Core::TSimpleMsgObj &Message(WindowMessage id);

signals:
    // A stop while recording: the stop command closes the status window and opens the take.
    void recordingStopRequested();
    void recordRequested();

private:
    void onMessage(int id, Core::TSimpleMsgObj &message) override;
    void stopVideo();
    void resetVideoHandler();
    void frameRateChanged();
    void insertText(const QString &text);

    VideoHandlerHolder &m_video;
    Platform::Prompts::Prompts &m_prompts;
    const ModeFlags &m_modes;
    IEditorControl &m_editor;
    Core::TSimpleMsgObj m_stopVideo{int32_t(WindowMessage::StopVideo)};
    Core::TSimpleMsgObj m_recordVideo{int32_t(WindowMessage::RecordVideo)};
    Core::TSimpleMsgObj m_resetVideoHandler{int32_t(WindowMessage::ResetVideoHandler)};
    Core::TSimpleMsgObj m_insertText{int32_t(WindowMessage::InsertText)};
    Core::TSimpleMsgObj m_frameRateChanged{int32_t(WindowMessage::FrameRateChanged)};
};

} // namespace Mq::App
