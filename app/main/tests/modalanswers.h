// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the windows a command opens, one after another, from inside their event loops, as a
// subtitler would: each answer names the window it is for (its object name or class) and is given
// it once it shows; it returns false to be asked again (the window is still filling). A window its
// answer left open is closed, so a failed check never leaves a command waiting. Test code.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace Mq::App::Testing {

class ModalAnswers final : public QObject
{
public:
    struct Answer
    {
        QString window; // an object name, or a class name the window inherits
        std::function<bool(QWidget &)> answer;
    };

    explicit ModalAnswers(QList<Answer> answers) : m_answers(std::move(answers))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start(5);
    }
    // The windows answered, in order.
    QStringList answered;

private:
    void poll()
    {
        if (m_answers.isEmpty())
            return;
        const Answer &next = m_answers.first();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !(w->objectName() == next.window ||
                                     w->inherits(next.window.toLatin1().constData())))
                continue;
            QPointer<QWidget> open(w);
            if (!next.answer(*w))
                return;
            answered << next.window;
            m_answers.removeFirst();
            if (auto *dialog = qobject_cast<QDialog *>(open.data()); dialog && dialog->isVisible())
                dialog->reject();
            return;
        }
    }

    QList<Answer> m_answers;
    QTimer m_poll;
};

} // namespace Mq::App::Testing
