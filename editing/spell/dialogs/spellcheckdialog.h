// SPDX-License-Identifier: GPL-3.0-or-later
// TSpellCheck ("SpellChecker"): the spell-check window over a SpellWalk. It shows the subtitle
// being checked with the unknown word marked red and bold, the engine's suggestions and the
// answers (ignore, ignore all, add, replace, replace all, undo, configure).
//
// Not modal, stays on top. SetPreDefValues gives it the document and the engine, which must
// outlive the check (until the window closes or the next SetPreDefValues). Every message goes
// through the prompts service given to the constructor (it must outlive the window). Instead of
// a polled index the window calls its hooks. GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::Editing::Spell {

class SpellEngine;
class SpellWalk;

namespace Dialogs {

class TSpellCheck final : public QDialog
{
    Q_OBJECT

public:
    explicit TSpellCheck(Platform::Prompts::Prompts &prompts, QWidget *parent = nullptr);
    ~TSpellCheck() override;

    // Checking starts at startIndex when the window is shown. suggestWordSplit is the
    // preference "Suggest splitting a word".
    void SetPreDefValues(Core::TMemManager &document, int startIndex, SpellEngine &engine,
                         bool suggestWordSplit);
    // Set when the window closes.
    bool Done() const { return m_done; }

    // The buttons' handlers (tests call them as clicks do).
    void ContinueClick();
    void IgnoreAllClick();
    void AddClick();
    void ReplaceClick();
    void ReplaceAllClick();
    void UndoButtonClick();

    const SpellWalk *Walk() const { return m_walk.get(); }
    QTextEdit *OriginalTxt() const { return m_original; }
    QLineEdit *ReplaceWithEdit() const { return m_replaceWith; }
    QListWidget *Suggestions() const { return m_suggestions; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

signals:
    // Before an answer touches the document: the main window stores its editor.
    void answerStarting();
    // After every answer: the subtitle to show (-1 when none is reported).
    void answered(int reportedIndex);
    // "Configure": the preferences at their "Spell check" page, modally.
    void configureRequested();

private:
    // Runs one answer of the walk and shows where it stopped.
    void answer(const std::function<QString()> &step);
    void FillSpellCheckDialog();
    void MarkErrorText();
    void tell(const QString &text);

    Platform::Prompts::Prompts &m_prompts;
    std::unique_ptr<SpellWalk> m_walk;
    bool m_done = true;
    bool m_started = false;
    bool m_finishedShown = false;
    QTextEdit *m_original = nullptr;
    QLineEdit *m_replaceWith = nullptr;
    QListWidget *m_suggestions = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_ignoreAll = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_configure = nullptr;
};

} // namespace Dialogs
} // namespace Mq::Editing::Spell
