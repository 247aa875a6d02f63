// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowmessages.h"

#include "editorcontrol.h"
#include "session.h"

#include <app/startup/videohandler.h>
#include <platform/prompts/prompts.h>

#include <QWidget>

namespace Mq::App {

WindowMessages::WindowMessages(VideoHandlerHolder &video, Platform::Prompts::Prompts &prompts,
                               const ModeFlags &modes, IEditorControl &editor)
    : m_video(video), m_prompts(prompts), m_modes(modes), m_editor(editor)
{
    // Each of the five message objects routes to onMessage once subscribed here; a message object
    // left out of this list would never be answered.
    for (Core::TSimpleMsgObj *msg :
         {&m_stopVideo, &m_recordVideo, &m_resetVideoHandler, &m_insertText, &m_frameRateChanged})
        msg->Subscribe(this);
}

WindowMessages::~WindowMessages() = default;

Core::TSimpleMsgObj &WindowMessages::Message(WindowMessage id)
{
    // InsertText falls through to the final return, so an id outside the enum also yields the
    // insert-text object.
    switch (id) {
    case WindowMessage::StopVideo:
        return m_stopVideo;
    case WindowMessage::RecordVideo:
        return m_recordVideo;
    case WindowMessage::ResetVideoHandler:
        return m_resetVideoHandler;
    case WindowMessage::FrameRateChanged:
        return m_frameRateChanged;
    case WindowMessage::InsertText:
        break;
    }
    return m_insertText;
}

void WindowMessages::onMessage(int id, Core::TSimpleMsgObj &message)
{
    // The int id is cast back to the enum; an id that matches no case is ignored.
    switch (WindowMessage(id)) {
    case WindowMessage::StopVideo:
        stopVideo();
        break;
    case WindowMessage::RecordVideo:
        emit recordRequested();
        break;
    case WindowMessage::ResetVideoHandler:
        resetVideoHandler();
        break;
    case WindowMessage::FrameRateChanged:
        frameRateChanged();
        break;
    case WindowMessage::InsertText:
        insertText(message.Text());
        break;
    }
}

void WindowMessages::stopVideo()
{
    // While recording, the stop goes out as a signal and the handler is not stopped here, so the
    // recording's own stop command does the work.
    if (m_modes.Recording) {
        emit recordingStopRequested();
        return;
    }
    if (IVideoHandler *v = m_video.get())
        v->Stop();
}

void WindowMessages::resetVideoHandler()
{
    // The old handler is destroyed before a new one is made, so two never exist at once; the
    // preview starts only when create succeeds.
    m_video.destroy();
    if (m_video.create())
        m_video.get()->StartPreview();
}

void WindowMessages::frameRateChanged()
{
    IVideoHandler *v = m_video.get();
    // Without a handler, or with one that has no graph, there are no time codes to regenerate, so
    // no prompt is shown either.
    if (!v || v->PlayState() == Media::StateNoGraph)
        return;
    m_prompts.message(Platform::Prompts::Kind::Information,
                      QStringLiteral("Framerate changed, timecodes have been regenerated."),
                      Platform::Prompts::Button::Ok);
    v->GenerateTimeCodes();
}

void WindowMessages::insertText(const QString &text)
{
    // Nothing goes into an editor that shows display mode or cannot be typed into.
    if (text.isEmpty() || m_modes.DisplayMode || m_editor.ReadOnly() ||
        !m_editor.widget()->isEnabled())
        return;
    m_editor.InsertAtCaret(text);
}

} // namespace Mq::App
