// SPDX-License-Identifier: GPL-3.0-or-later
#include "spellpages.h"

#include <editing/spell/spellengine.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mq::App::Widgets {

using Editing::Spell::SpellOptions;

namespace {
// The object name is what findChild looks these boxes up by. The parent takes ownership, so the
// panel deletes the boxes with itself.
QCheckBox *optionBox(const char *name, const QString &caption, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}
} // namespace

SpellOptionsPanel::SpellOptionsPanel(Editing::Spell::SpellEngine &engine, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    // A single snapshot of the engine's options seeds all four boxes. Later changes come from the
    // boxes only, through applyOptions.
    const SpellOptions o = engine.options();
    m_dictionary = new QComboBox(this);
    m_dictionary->setObjectName(QStringLiteral("MainDictionaryCombo"));
    m_dictionary->addItems(engine.mainDictionaries());
    // findText gives -1 when the engine's current dictionary is not among those listed, so the
    // combo then shows no selection.
    m_dictionary->setCurrentIndex(m_dictionary->findText(engine.mainDictionary()));
    // With no dictionaries listed, the combo is disabled, so chooseDictionary can never be
    // reached.
    m_dictionary->setEnabled(m_dictionary->count() > 0);
    m_numbers =
        optionBox("IgnoreNumbersBox", tr("Ignore words with numbers"), o.ignoreNumbers, this);
    m_abbreviations = optionBox("IgnoreAbbreviationsBox", tr("Ignore words in capitals"),
                                o.ignoreAbbreviations, this);
    m_repeated =
        optionBox("RepeatedWordsBox", tr("Report repeated words"), o.reportRepeatedWords, this);
    m_dualCapitals = optionBox("DualCapitalsBox", tr("Report words with two initial capitals"),
                               o.reportDualCapitals, this);

    auto *form = new QFormLayout;
    form->addRow(tr("Main dictionary:"), m_dictionary);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    // Every box reaches the same handler, which sends all four states together, so toggling any
    // one box writes the whole set.
    for (QCheckBox *box : {m_numbers, m_abbreviations, m_repeated, m_dualCapitals}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { applyOptions(); });
    }
    // textActivated fires only on a user's choice, not on setCurrentIndex. So resetting the index
    // here or in chooseDictionary does not call back in.
    connect(m_dictionary, &QComboBox::textActivated, this,
            [this](const QString &name) { chooseDictionary(name); });
}

void SpellOptionsPanel::applyOptions()
{
    // Starting from the engine's current options keeps any fields this panel has no box for, such
    // as suggestWordSplit, which the test sets through another page.
    SpellOptions o = m_engine.options();
    o.ignoreNumbers = m_numbers->isChecked();
    o.ignoreAbbreviations = m_abbreviations->isChecked();
    o.reportRepeatedWords = m_repeated->isChecked();
    o.reportDualCapitals = m_dualCapitals->isChecked();
    m_engine.setOptions(o);
}

void SpellOptionsPanel::chooseDictionary(const QString &name)
{
    // A dictionary that will not load leaves the previous one in use, and the list shows it.
    if (!m_engine.setMainDictionary(name))
        m_dictionary->setCurrentIndex(m_dictionary->findText(m_engine.mainDictionary()));
}

CustomDictionaryEditor::CustomDictionaryEditor(Editing::Spell::SpellEngine &engine, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    m_words = new QListWidget(this);
    m_words->setObjectName(QStringLiteral("CustomWordList"));
    // With sorting on, the list stays sorted whatever order customWords returns, including after
    // each reload.
    m_words->setSortingEnabled(true);
    m_word = new QLineEdit(this);
    m_word->setObjectName(QStringLiteral("CustomWordEdit"));
    m_add = new QPushButton(tr("Add"), this);
    m_add->setObjectName(QStringLiteral("CustomWordAdd"));
    m_remove = new QPushButton(tr("Remove"), this);
    m_remove->setObjectName(QStringLiteral("CustomWordRemove"));

    auto *edit = new QHBoxLayout;
    edit->addWidget(m_word, 1);
    edit->addWidget(m_add);
    edit->addWidget(m_remove);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label is the only sign of why everything below it is greyed out.
    if (!engine.hasCustomDictionary())
        layout->addWidget(new QLabel(tr("No custom dictionary is available."), this));
    layout->addWidget(m_words, 1);
    layout->addLayout(edit);
    // Disabling the widget disables every child, so with no custom dictionary the edit and both
    // buttons cannot reach addWord or removeWord.
    setEnabled(engine.hasCustomDictionary());

    connect(m_add, &QPushButton::clicked, this, [this] { addWord(); });
    connect(m_word, &QLineEdit::returnPressed, this, [this] { addWord(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeWord(); });
    // Picking a word copies it into the edit, which is the text removeWord acts on.
    connect(m_words, &QListWidget::currentTextChanged, m_word, &QLineEdit::setText);
    reload();
}

// The list is rebuilt from the engine rather than patched, so after any add or remove it shows
// exactly what the engine holds.
void CustomDictionaryEditor::reload()
{
    m_words->clear();
    m_words->addItems(m_engine.customWords());
}

void CustomDictionaryEditor::addWord()
{
    // The text goes to the engine as typed, and the engine decides whether to accept it. Only on
    // success are the list rebuilt and the edit cleared, so refused text stays in the edit.
    if (m_engine.addWord(m_word->text())) {
        reload();
        m_word->clear();
    }
}

void CustomDictionaryEditor::removeWord()
{
    // Surrounding spaces are dropped before the engine is asked, so a word typed with a trailing
    // space still matches.
    const QString word = m_word->text().trimmed();
    if (m_engine.removeWord(word)) {
        reload();
        m_word->clear();
    }
}

} // namespace Mq::App::Widgets
