// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeyfile.h"

#include <core/atomicfile.h>

#include <QFile>

namespace Mq::App::Hotkeys {

// Resets to an empty file first, so a missing path gives an empty file and a failed open leaves no
// lines from an earlier load; only a successful read replaces it with the parsed text.
Core::Result<void> HotkeyFile::load(const QString &path)
{
    *this = HotkeyFile();
    QFile f(path);
    if (!f.exists())
        return Core::Success();
    if (!f.open(QIODevice::ReadOnly))
        return Core::Error{f.errorString()};
    *this = parse(f.readAll());
    return Core::Success();
}

Core::Result<void> HotkeyFile::save(const QString &path) const
{
    // The whole text is built before anything is written, and the atomic writer's error text is
    // passed on unchanged.
    if (auto written = Core::WriteFileAtomically(path, text()); !written)
        return Core::Error{written.error()};
    return Core::Success();
}

HotkeyFile HotkeyFile::parse(const QByteArray &bytes)
{
    HotkeyFile file;
    QString all = QString::fromUtf8(bytes);
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    // Splitting on '\n' alone leaves the CR of CRLF files on each row, which the loop strips; the
    // row index also gives each Line its 1-based number.
    const QStringList rows = all.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString row = rows[i];
        // Every carriage return at a line's end is line-end debris (files moved between systems),
        // so what is written back reads back the same.
        while (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        // Only the piece after the final newline is dropped: a text ending in '\n' splits into one
        // trailing empty row, which is no line, while a blank row anywhere else is kept as raw
        // text.
        if (i == rows.size() - 1 && row.isEmpty())
            break; // the end of the last line
        const QString t = row.trimmed();
        // A header gets no Line, and its name is kept trimmed, so "[ Edit ]" is written back as
        // "[Edit]"; the lines after it belong to it until the next header.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            file.m_sections.append({t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        // Lines before any header go to m_head, and the rest go to the section opened last.
        Line line;
        line.number = int(i + 1);
        const qsizetype eq = row.indexOf(QLatin1Char('='));
        // eq is -1 without '=' and 0 for a leading '='; both stay raw, like comments and blanks,
        // and so does a key that trims to nothing (" =x"), so text() writes such a row back
        // unchanged.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || eq <= 0) {
            line.raw = row;
        } else {
            line.key = row.left(eq).trimmed();
            line.value = row.mid(eq + 1).trimmed();
            if (line.key.isEmpty())
                line.raw = row;
        }
        (file.m_sections.isEmpty() ? file.m_head : file.m_sections.last().lines).append(line);
    }
    return file;
}

QByteArray HotkeyFile::text() const
{
    QString out;
    // A keyed line is rebuilt from key and value, so spaces around '=' are dropped; any other line
    // is written from raw. Every line ends in '\n', so an empty file gives empty text.
    auto put = [&out](const QList<Line> &lines) {
        for (const Line &l : lines)
            out +=
                (l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value) + QLatin1Char('\n');
    };
    put(m_head);
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        put(s.lines);
    }
    return out.toUtf8();
}

// Returns the first section of that name in any case; the pointer points into m_sections and holds
// only until m_sections changes.
const HotkeyFile::Section *HotkeyFile::find(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

// Runs the const search on this same object and drops const from its result.
HotkeyFile::Section *HotkeyFile::find(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).find(name));
}

QList<HotkeyFile::Line> HotkeyFile::lines(const QString &section) const
{
    QList<Line> out;
    // Windows INI reads every section of that name as one.
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Line &l : s.lines) {
            if (!l.key.isEmpty())
                out.append(l);
        }
    }
    return out;
}

void HotkeyFile::setValue(const QString &section, const QString &key, const QString &value)
{
    bool done = false;
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // The i-- after removeAt keeps the index on the line that moved into the gap. done carries
        // across sections, so a duplicate in a later section of the same name is removed too.
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            if (s.lines[i].key.compare(key, Qt::CaseInsensitive) != 0)
                continue;
            if (done) {
                // A later line of the same key would take the value back on the next read.
                s.lines.removeAt(i--);
            } else {
                s.lines[i].value = value;
                done = true;
            }
        }
    }
    if (done)
        return;
    // No line had the key, so it goes into the first section of that name, or into a new section
    // of that name appended at the end.
    Section *s = find(section);
    if (!s) {
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    // Before the blank lines that end the section, so the file keeps its look.
    qsizetype at = s->lines.size();
    // Example: lines FileOpen, FileSave, fileopen and a blank give at 4, stepped back to 3, so the
    // new key goes before the blank. Trailing comment lines are not skipped. The new Line has
    // number 0.
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{key, value, {}});
}

} // namespace Mq::App::Hotkeys
