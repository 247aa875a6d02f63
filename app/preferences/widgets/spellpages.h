// SPDX-License-Identifier: GPL-3.0-or-later
// The two spell-check pieces the preferences embed: the engine's options (main dictionary and the
// four checks) and the personal word list editor. Changes go to the engine at once; the engine
// keeps them in its own files.
//
// The engine is not owned and must outlive the widget. Thread: GUI thread.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Mq::Editing::Spell {
class SpellEngine;
}

namespace Mq::App::Widgets {

class SpellOptionsPanel final : public QWidget
{
public:
    explicit SpellOptionsPanel(Editing::Spell::SpellEngine &engine, QWidget *parent = nullptr);

private:
    void applyOptions();
    void chooseDictionary(const QString &name);

    Editing::Spell::SpellEngine &m_engine;
    QComboBox *m_dictionary;
    QCheckBox *m_numbers;
    QCheckBox *m_abbreviations;
    QCheckBox *m_repeated;
    QCheckBox *m_dualCapitals;
};

class CustomDictionaryEditor final : public QWidget
{
public:
    explicit CustomDictionaryEditor(Editing::Spell::SpellEngine &engine, QWidget *parent = nullptr);

private:
    void reload();
    void addWord();
    void removeWord();

    Editing::Spell::SpellEngine &m_engine;
    QListWidget *m_words;
    QLineEdit *m_word;
    QPushButton *m_add;
    QPushButton *m_remove;
};

} // namespace Mq::App::Widgets
