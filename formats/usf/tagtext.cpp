// SPDX-License-Identifier: GPL-3.0-or-later
#include "tagtext.h"

namespace Mq::Formats::Usf {

namespace {

bool isNameStart(QChar c)
{
    // A name may start with a letter, '_' or ':'; isNameChar adds digits, '-', '.' and non-spacing
    // marks for the characters after the first.
    return c.isLetter() || c == u'_' || c == u':';
}
bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.' ||
           c.category() == QChar::Mark_NonSpacing;
}

void skipBlanks(const QString &s, qsizetype &i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
}

// The name runs up to a blank or '='. With i at the start of `color="#FF0000"`, this returns
// "color" and leaves i on '='. Callers check the name with IsXmlName.
QString readName(const QString &s, qsizetype &i)
{
    const qsizetype start = i;
    while (i < s.size() && !s[i].isSpace() && s[i] != u'=')
        ++i;
    return s.mid(start, i - start);
}

} // namespace

bool IsXmlName(const QString &name)
{
    if (name.isEmpty() || !isNameStart(name[0]))
        return false;
    for (QChar c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

// Example: `font color="#FF0000"` gives name "font" and one attribute, ("color", "#FF0000").
// Leading and trailing blanks are ignored.
std::optional<TagElement> ParseTagText(const QString &tag)
{
    TagElement element;
    qsizetype i = 0;
    skipBlanks(tag, i);
    element.name = readName(tag, i);
    if (!IsXmlName(element.name))
        return std::nullopt;
    for (;;) {
        skipBlanks(tag, i);
        // Running out of text between attributes ends the parse successfully, so a bare name such
        // as "b" is a complete element.
        if (i >= tag.size())
            return element;
        const QString name = readName(tag, i);
        skipBlanks(tag, i);
        // A name with no '=' after it, as in "font bold", makes the whole text invalid.
        if (!IsXmlName(name) || i >= tag.size() || tag[i] != u'=')
            return std::nullopt;
        ++i;
        skipBlanks(tag, i);
        if (i >= tag.size() || (tag[i] != u'"' && tag[i] != u'\''))
            return std::nullopt;
        const QChar quote = tag[i++];
        // The value runs to the next quote of the same kind, with no escapes. This allows
        // `title='a "b"'` but means a value can never hold its own quote character.
        const qsizetype end = tag.indexOf(quote, i);
        if (end < 0)
            return std::nullopt;
        for (const auto &a : element.attributes)
            if (a.first == name)
                return std::nullopt; // XML allows each attribute once
        element.attributes.append({name, tag.mid(i, end - i)});
        i = end + 1;
    }
}

QString AttributeText(const QString &name, const QString &value)
{
    // Example: the value `say "hi"` contains a double quote and no single quote, so it gives
    // name='say "hi"'.
    if (!value.contains(u'"'))
        return name + QStringLiteral("=\"") + value + u'"';
    if (!value.contains(u'\''))
        return name + QStringLiteral("='") + value + u'\'';
    // A value holding both kinds of quote has its double quotes removed, so ParseTagText can read
    // the result back.
    return name + QStringLiteral("=\"") + QString(value).remove(u'"') + u'"';
}

} // namespace Mq::Formats::Usf
