// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in log window: shows the lines of the last plug-in load (compiler messages, run-time
// errors, refusals), so that the subtitler sees why a plug-in did not load. Ok and Cancel both
// close it.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace Mq::Formats::Plugins::Widgets {

class TPluginForm final : public QDialog
{
public:
    explicit TPluginForm(QWidget *parent = nullptr);
    void SetLog(const QStringList &lines);
    QPlainTextEdit *Memo1() const { return m_memo; }

private:
    QPlainTextEdit *m_memo;
};

} // namespace Mq::Formats::Plugins::Widgets
