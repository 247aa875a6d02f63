// SPDX-License-Identifier: GPL-3.0-or-later
// A 12-row editor model on the fixed-width canvas (10 px a character), with rows written as text:
// rows separated by "\n" and filled in from the bottom row up, '^' marking the caret, '[' and ']'
// the selection anchor and end, '@', '#' and '$' tag markers 0, 1 and 2.
#pragma once

#include <editing/control/subtitlecontrolmodel.h>

#include <core/textdraw/fixedtextcanvas.h>
#include <tests/support/markers.h>

#include <QPoint>
#include <QString>

#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << QString(s).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString() << '"';
}
inline void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << '(' << p.x() << ',' << p.y() << ')';
}

namespace Mq::Editing::Control::Test {

class EditorFixture
{
public:
    // chars: how many characters fit the safe area.
    explicit EditorFixture(int chars = 20, int rows = 12);

    // Loads rows (see above) without wrapping them, then sets the width back.
    void Load(const QString &rows);
    // All rows that hold text or the caret, bottom-aligned, in the same notation; empty rows
    // above the first shown one are left out, empty rows between are kept.
    QString Shown() const;
    // The same for every row of the control.
    QString AllRows() const;

    void Type(const QString &text);
    bool Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    Core::FixedTextCanvas canvas;
    SubtitleControlModel model;
    int changes = 0;

private:
    int m_width;
};

using Mq::Testing::Markers;
using Mq::Testing::Unmarkers;

} // namespace Mq::Editing::Control::Test
