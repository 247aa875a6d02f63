// SPDX-License-Identifier: GPL-3.0-or-later
#include "spellcheckdialog.h"

#include <editing/spell/spellengine.h>
#include <editing/spell/spellwalk.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Mq::Editing::Spell::Dialogs {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

// Turning off auto-default keeps a focused button from taking Enter, so Enter reaches only the
// default Ok button.
QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QString &hint = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The window is not modal and stays on top, so the subtitles can still be edited while it is open.
TSpellCheck::TSpellCheck(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_prompts(prompts)
{
    setObjectName(QStringLiteral("SpellChecker"));
    setWindowTitle(QStringLiteral("SpellChecker"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicSpellCheck);
    setModal(false);

    // Plain text only, so each shown row becomes exactly one paragraph of the text box, which
    // MarkErrorText relies on.
    m_original = new QTextEdit(this);
    m_original->setObjectName(QStringLiteral("OriginalTxt"));
    m_original->setReadOnly(true);
    m_original->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_original->setAcceptRichText(false);
    m_replaceWith = new QLineEdit(this);
    m_replaceWith->setObjectName(QStringLiteral("ReplaceWithEdit"));
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QStringLiteral("Suggestions"));

    m_continue = button(this, "Continue", QStringLiteral("Ignore"));
    m_ignoreAll = button(this, "IgnoreAll", QStringLiteral("Ignore all"),
                         QStringLiteral("Always ignore word in this document"));
    m_add = button(this, "Add", QStringLiteral("Add"), QStringLiteral("Add word to spellchecker"));
    m_replace = button(this, "Replace", QStringLiteral("Replace"));
    m_replaceAll = button(this, "ReplaceAll", QStringLiteral("Replace all"));
    m_configure = button(this, "Button1", QStringLiteral("Configure"));
    m_undo = button(this, "UndoButton", QStringLiteral("Undo"));
    QPushButton *ok = button(this, "CancelButton", QStringLiteral("Ok"));
    ok->setDefault(true); // Enter closes the window
    QPushButton *cancel = button(this, "Button2", QStringLiteral("Cancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Not in the dictionary"), this), 0, 0);
    grid->addWidget(m_original, 1, 0);
    auto *answers = new QVBoxLayout;
    for (QPushButton *b : {m_continue, m_ignoreAll, m_add})
        answers->addWidget(b);
    answers->addStretch();
    grid->addLayout(answers, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:"), this), 2, 0);
    grid->addWidget(m_replaceWith, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions"), this), 4, 0);
    grid->addWidget(m_suggestions, 5, 0);
    auto *changes = new QVBoxLayout;
    for (QPushButton *b : {m_replace, m_replaceAll, m_undo, m_configure})
        changes->addWidget(b);
    changes->addStretch();
    // The change buttons span grid rows 3 to 5, beside the replace field and the suggestion list.
    grid->addLayout(changes, 3, 1, 3, 1);
    auto *closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ok);
    closing->addWidget(cancel);
    grid->addLayout(closing, 6, 0, 1, 2);
    // Only the text box and the suggestion list take extra height when the window grows.
    grid->setRowStretch(1, 1);
    grid->setRowStretch(5, 1);
    resize(520, 400);

    QFont font = m_original->font();
    font.setPixelSize(16);
    m_original->setFont(font);

    connect(m_continue, &QPushButton::clicked, this, [this] { ContinueClick(); });
    connect(m_ignoreAll, &QPushButton::clicked, this, [this] { IgnoreAllClick(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(m_replace, &QPushButton::clicked, this, [this] { ReplaceClick(); });
    connect(m_replaceAll, &QPushButton::clicked, this, [this] { ReplaceAllClick(); });
    connect(m_undo, &QPushButton::clicked, this, [this] { UndoButtonClick(); });
    // The dialog does not handle Configure itself; it passes the click on through its own signal.
    connect(m_configure, &QPushButton::clicked, this, &TSpellCheck::configureRequested);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Clicking a suggestion only fills the replace field; nothing changes until Replace or Replace
    // all is pressed.
    connect(m_suggestions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_replaceWith->setText(item->text()); });
    m_undo->setEnabled(false);
}

TSpellCheck::~TSpellCheck() = default;

// Passes suggestWordSplit to the engine only when it differs from the engine's current options. It
// then replaces any earlier walk with a new one started at startIndex and clears the flags, so the
// next show runs the first check and the finished message can appear again. Without a call to this
// first, showEvent and answer find no walk and do nothing.
void TSpellCheck::SetPreDefValues(Core::TMemManager &document, int startIndex, SpellEngine &engine,
                                  bool suggestWordSplit)
{
    SpellOptions options = engine.options();
    if (options.suggestWordSplit != suggestWordSplit) {
        options.suggestWordSplit = suggestWordSplit;
        engine.setOptions(options);
    }
    m_walk = std::make_unique<SpellWalk>(document, engine);
    m_walk->Start(startIndex);
    m_done = false;
    m_started = false;
    m_finishedShown = false;
    m_undo->setEnabled(false);
}

void TSpellCheck::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_started makes the first check run on the first show after SetPreDefValues only, not again
    // when the window is hidden and shown. The step returns an empty message, so this check shows
    // no prompt except the finished one.
    if (m_walk && !m_started) {
        m_started = true;
        answer([this] {
            m_walk->Check();
            return QString();
        });
    }
}

void TSpellCheck::done(int result)
{
    // Records that the dialog is closing before Qt hides it and sets the result.
    m_done = true;
    QDialog::done(result);
}

void TSpellCheck::tell(const QString &text)
{
    // An empty text shows no prompt, so a step with nothing to report returns an empty string.
    if (!text.isEmpty())
        m_prompts.message(Kind::Information, text, Button::Ok);
}

// Every answer follows the same order: answerStarting is emitted, the step runs, the dialog is
// refilled, and answered carries the index the walk reports. Only then do prompts appear, so they
// sit over the updated dialog.
void TSpellCheck::answer(const std::function<QString()> &step)
{
    if (!m_walk)
        return;
    emit answerStarting();
    const QString message = step();
    FillSpellCheckDialog();
    emit answered(m_walk->TakeReportedIndex());
    tell(message);
    // The finished message appears once per walk, even when later answers such as Undo leave the
    // walk in the Finished state.
    if (m_walk->state() == SpellWalk::State::Finished && !m_finishedShown) {
        m_finishedShown = true;
        tell(QStringLiteral("The spellcheck is finished!"));
    }
}

void TSpellCheck::FillSpellCheckDialog()
{
    const bool atWord = m_walk->HasWord();
    // One paragraph per row: a break character inside a row is shown as a blank, so that the
    // paragraphs and columns stay those of the rows.
    QStringList rows = m_walk->ShownRows();
    for (QString &row : rows) {
        for (QChar &c : row) {
            if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
                c = u' ';
        }
    }
    // The previous word's mark must not carry over into the new text.
    m_original->clear();
    m_original->setCurrentCharFormat(QTextCharFormat());
    m_original->setPlainText(rows.join(QLatin1Char('\n')));
    m_suggestions->clear();
    m_suggestions->addItems(m_walk->Suggestions());
    // Starts with the first suggestion in the replace field; value(0) gives an empty string when
    // there are no suggestions.
    m_replaceWith->setText(m_walk->Suggestions().value(0));
    // The answer buttons work only while a word is shown. Undo follows CanUndo separately, so it
    // stays available after the walk has finished.
    for (QPushButton *b : {m_continue, m_ignoreAll, m_add, m_replace, m_replaceAll})
        b->setEnabled(atWord);
    m_undo->setEnabled(m_walk->CanUndo());
    if (atWord)
        MarkErrorText();
}

void TSpellCheck::MarkErrorText()
{
    // The shown rows are the text box's paragraphs: the word is found by paragraph and column,
    // never by an offset counted in another form of the text.
    const QTextBlock block = m_original->document()->findBlockByNumber(m_walk->WordRow());
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // For example, a word of 3 characters at column 4 of row 1 is selected from block.position()+4
    // to block.position()+7 of the second paragraph.
    cursor.setPosition(block.position() + m_walk->WordColumn());
    cursor.setPosition(block.position() + m_walk->WordColumn() + int(m_walk->Word().size()),
                       QTextCursor::KeepAnchor);
    QTextCharFormat mark;
    mark.setForeground(Qt::red);
    mark.setFontWeight(QFont::Bold);
    // Merging applies red bold to the selected range only, keeping the default format set in
    // FillSpellCheckDialog for the rest of the text.
    cursor.mergeCharFormat(mark);
    // The caret goes to the word without selecting it: a selection's colours would hide the mark.
    cursor.clearSelection();
    m_original->setTextCursor(cursor);
    m_original->ensureCursorVisible();
}

void TSpellCheck::ContinueClick()
{
    answer([this] { return m_walk->Ignore(); });
}

void TSpellCheck::IgnoreAllClick()
{
    answer([this] { return m_walk->IgnoreAll(); });
}

void TSpellCheck::AddClick()
{
    answer([this] { return m_walk->Add(); });
}

void TSpellCheck::ReplaceClick()
{
    // The replacement is read when the button is clicked and captured by value for the step.
    const QString replacement = m_replaceWith->text();
    answer([this, replacement] { return m_walk->Replace(replacement); });
}

void TSpellCheck::ReplaceAllClick()
{
    const QString replacement = m_replaceWith->text();
    answer([this, replacement] { return m_walk->ReplaceAll(replacement); });
}

void TSpellCheck::UndoButtonClick()
{
    // Undo goes through answer like every other step, so the dialog is refilled and the reported
    // index is emitted after it.
    answer([this] { return m_walk->Undo(); });
}

} // namespace Mq::Editing::Spell::Dialogs
