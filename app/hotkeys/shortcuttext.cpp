// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcuttext.h"

#include <QHash>
#include <QStringList>

#include <array>

namespace Mq::App::Hotkeys {

namespace {

// Key names of the older shortcut texts that Qt spells otherwise.
const QHash<QString, QString> &legacyNames()
{
    // Keys are lower case because ShortcutFromText looks names up with toLower; a name not listed
    // here goes on to Qt as written. The table is built once, on the first call.
    static const QHash<QString, QString> names = {
        {QStringLiteral("bksp"), QStringLiteral("Backspace")},
        {QStringLiteral("pgdn"), QStringLiteral("PgDown")},
        {QStringLiteral("enter"), QStringLiteral("Return")},
        {QStringLiteral("escape"), QStringLiteral("Esc")},
    };
    return names;
}

// A text that parses to one of these alone, such as "Ctrl", names no real key, so ShortcutFromText
// gives no shortcut for it.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_unknown;
}

using Table = std::array<QString, 165>;

// Index code-1 holds the name for code, so the 165 entries cover codes 1..165. Every entry starts
// as "UNKNOWN" until one of the steps below fills it.
Table buildTable()
{
    Table t;
    t.fill(QStringLiteral("UNKNOWN"));
    auto set = [&t](int code, const char *name) {
        t[size_t(code - 1)] = QString::fromLatin1(name);
    };
    const std::pair<int, const char *> named[] = {
        {1, "LBUTTON"},    {2, "RBUTTON"},     {3, "CANCEL"},    {4, "MBUTTON"},
        {8, "BACK"},       {9, "TAB"},         {12, "CLEAR"},    {13, "ENTER"},
        {16, "SHIFT"},     {17, "CONTROL"},    {18, "MENU"},     {19, "PAUSE"},
        {20, "CAPITAL"},   {21, "KANA"},       {23, "JUNJA"},    {24, "FINAL"},
        {25, "HANJA"},     {27, "ESCAPE"},     {28, "CONVERT"},  {29, "NONCONVERT"},
        {30, "ACCEPT"},    {31, "MODECHANGE"}, {32, "SPACE"},    {33, "PRIOR"},
        {34, "NEXT"},      {35, "END"},        {36, "HOME"},     {37, "LEFT"},
        {38, "UP"},        {39, "RIGHT"},      {40, "DOWN"},     {41, "SELECT"},
        {42, "PRINT"},     {43, "EXECUTE"},    {44, "SNAPSHOT"}, {45, "INSERT"},
        {46, "DELETE"},    {47, "HELP"},       {91, "LWIN"},     {92, "RWIN"},
        {93, "APPS"},      {106, "MULTIPLY"},  {107, "ADD"},     {108, "SEPARATOR"},
        {109, "SUBTRACT"}, {110, "DECIMAL"},   {111, "DIVIDE"},  {144, "NUMLOCK"},
        {145, "SCROLL"},   {160, "LSHIFT"},    {161, "RSHIFT"},  {162, "LCONTROL"},
        {163, "RCONTROL"}, {164, "LMENU"},     {165, "RMENU"}};
    for (const auto &[code, name] : named)
        set(code, name);
    // Codes 48..57 are "0".."9" and 96..105 are "NUM 0".."NUM 9"; for example, d=5 fills t[52] for
    // code 53 and t[100] for code 101.
    for (int d = 0; d < 10; ++d) {
        t[size_t(48 + d - 1)] = QString::number(d);
        t[size_t(96 + d - 1)] = QStringLiteral("NUM ") + QString::number(d);
    }
    // Codes 65..90 take the letter with the same character code, 'A'..'Z'.
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c - 1)] = QString(QChar(c));
    // Codes 112..135 are F1..F24: f=1 fills t[111], which is code 112.
    for (int f = 1; f <= 24; ++f)
        t[size_t(111 + f - 1)] = QStringLiteral("F") + QString::number(f);
    return t;
}

} // namespace

// Splits the text on '+', maps older key names, rebuilds the modifiers in Qt's portable spelling,
// and lets QKeySequence parse the result. A modifier it cannot place, or anything other than one
// non-modifier key, gives an empty sequence.
QKeySequence ShortcutFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The last part is the key (which may itself be "+"), the parts before it modifiers.
    QStringList parts;
    qsizetype start = 0;
    // A '+' ends a part only when the part is not empty. "Ctrl++" gives the part "Ctrl" and then
    // the key "+", while "Ctrl+" leaves an empty key and no shortcut.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('+') && i > start) {
            parts << t.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << t.mid(start);
    QString key = parts.takeLast().trimmed();
    if (key.isEmpty())
        return {};
    // The lookup uses the lower-cased key, but an unmapped key keeps its own case for QKeySequence
    // to read.
    key = legacyNames().value(key.toLower(), key);
    // "Num 0" of the older texts is Qt's keypad 0.
    if (key.startsWith(QStringLiteral("Num "), Qt::CaseInsensitive)) {
        parts << QStringLiteral("Num");
        key = key.mid(4).trimmed();
    }
    QString portable;
    // Modifier words match in any case and are passed on in the order given. Any other word, such
    // as "Hyper", rejects the whole text.
    for (const QString &m : std::as_const(parts)) {
        const QString name = m.trimmed().toLower();
        if (name == QLatin1String("ctrl"))
            portable += QStringLiteral("Ctrl+");
        else if (name == QLatin1String("shift"))
            portable += QStringLiteral("Shift+");
        else if (name == QLatin1String("alt"))
            portable += QStringLiteral("Alt+");
        else if (name == QLatin1String("meta"))
            portable += QStringLiteral("Meta+");
        else if (name == QLatin1String("num"))
            portable += QStringLiteral("Num+");
        else
            return {};
    }
    // count() other than 1 rejects texts Qt reads as several keys ("Ctrl+S, Ctrl+T") or as none.
    // isModifierKey rejects a lone modifier or a key Qt could not name.
    const QKeySequence seq = QKeySequence::fromString(portable + key, QKeySequence::PortableText);
    if (seq.count() != 1 || isModifierKey(seq[0].key()))
        return {};
    return seq;
}

QString ShortcutToText(const QKeySequence &shortcut)
{
    // Qt's portable text, which ShortcutFromText reads back to the same sequence.
    return shortcut.toString(QKeySequence::PortableText);
}

QString KeyName(int code)
{
    // Codes outside 1..165, such as 0 or 166, give "UNKNOWN" without indexing the table.
    static const Table table = buildTable();
    if (code < 1 || code > int(table.size()))
        return QStringLiteral("UNKNOWN");
    return table[size_t(code - 1)];
}

int VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad keys are handled first, since Qt reports them with the same key codes as the main
    // keyboard and only the flag tells them apart.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        // Keypad 0..9 give 96..105, so keypad 3 gives 99, which the table names "NUM 3".
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 96 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        // Period, Comma and Delete with the keypad flag all give 110, the table's "DECIMAL".
        case Qt::Key_Comma: // the decimal key of a comma-decimal layout
        case Qt::Key_Delete:
            return 110;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Enter:
            return 13;
        default:
            // Other keypad keys fall through to the main-keyboard mapping below.
            break;
        }
    }
    // Qt's codes for '0'..'9' and 'A'..'Z' are their character codes, the same as the table's
    // 48..57 and 65..90, so they are returned unchanged.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    // F1..F24 give 112..135; F9 gives 120.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    static const QHash<int, int> codes = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},         {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},      {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},        {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},
        {Qt::Key_Home, 36},     {Qt::Key_Left, 37},       {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},       {Qt::Key_Select, 41},
        {Qt::Key_Print, 42},    {Qt::Key_Execute, 43},    {Qt::Key_SysReq, 44},
        {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},     {Qt::Key_Help, 47},
        {Qt::Key_Super_L, 91},  {Qt::Key_Super_R, 92},    {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145}};
    // Any key not in the map gives 0.
    return codes.value(key, 0);
}

// Only a one-key sequence can be reserved, and any keypad key is reserved whatever its other
// modifiers.
bool IsReservedKey(const QKeySequence &shortcut)
{
    if (shortcut.count() != 1)
        return false;
    const QKeyCombination k = shortcut[0];
    const Qt::KeyboardModifiers m = k.keyboardModifiers();
    if (m.testFlag(Qt::KeypadModifier))
        return true;
    // The listed keys are reserved under every modifier, so Ctrl+Home and Shift+Left are both
    // refused; F1 is reserved only without modifiers.
    switch (k.key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_F1:
        return m == Qt::NoModifier;
    // Qt's codes below Key_Escape are the printable character codes, so "E" and "Shift+A" are
    // refused as typing, while Ctrl+E is not.
    default:
        // Plain and shifted characters are typed text.
        return (m == Qt::NoModifier || m == Qt::ShiftModifier) && k.key() < Qt::Key_Escape;
    }
}

} // namespace Mq::App::Hotkeys
