// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the preferences pages and binds their controls to the model. Internal to the dialog.
// Every control carries the object name of the preference it edits. Thread: GUI thread.
#pragma once

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace Mq::App::Widgets {

class ControlBindings;

// The controls the dialog acts on beyond copying values.
struct PageControls
{
    QRadioButton *as2020 = nullptr;
    QRadioButton *atMaxValue = nullptr;
    QRadioButton *atBestFit = nullptr;
    QCheckBox *maxValueBox = nullptr;
    QCheckBox *safeArea = nullptr;
    QWidget *fineTuneRow = nullptr; // each row holds the value with its labels
    QWidget *bestFitRow = nullptr;
    QWidget *maxCharRow = nullptr;

    QLineEdit *autoSaveDirectory = nullptr;
    QLineEdit *videoCacheDirectory = nullptr;
    QPushButton *selectAutoSaveDir = nullptr;
    QPushButton *selectVideoCacheFilesDir = nullptr;

    QComboBox *language = nullptr;
    QComboBox *font1 = nullptr;
    QComboBox *font2 = nullptr;
    QCheckBox *splitSuggest = nullptr;
    QWidget *spellOptionsHost = nullptr;     // the engine's options go here on first display
    QWidget *customDictionaryHost = nullptr; // the word list editor likewise
};

// The pages in the order of the page list.
QList<QWidget *> BuildPreferencePages(ControlBindings &bindings, PageControls &controls);

} // namespace Mq::App::Widgets
