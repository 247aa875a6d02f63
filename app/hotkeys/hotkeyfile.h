// SPDX-License-Identifier: GPL-3.0-or-later
// The hot-key file: an INI text with one section per menu group and one line per command,
// "ComponentName=shortcut text". Kept in file order, because a later line takes a shortcut away
// from an earlier holder; section and key names match without regard to case. Values are taken
// verbatim (a shortcut may contain "," or "="). Comment (";") and blank lines are kept as they are.
//
// A plain value type; save() replaces the file atomically. Thread: whoever owns it.
#pragma once

#include <core/result.h>

#include <QList>
#include <QString>

namespace Mq::App::Hotkeys {

class HotkeyFile
{
public:
    struct Line
    {
        QString key; // empty for a comment or blank line
        QString value;
        QString raw;    // the text of a comment or blank line
        int number = 0; // its line in the text parsed (1-based); 0 when added since
    };

    // An empty file when path does not exist; fails with the reason when it cannot be read.
    Core::Result<void> load(const QString &path);
    // Writes to a temporary file and renames it over path; fails with the reason, and the old
    // file stays as it was.
    Core::Result<void> save(const QString &path) const;

    static HotkeyFile parse(const QByteArray &text);
    QByteArray text() const;

    // The key=value lines of section (any case), in file order; empty when there is none.
    QList<Line> lines(const QString &section) const;
    // The first line of key in section takes value and later lines of that key go; a missing
    // key is appended to its section, a missing section to the file.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Section
    {
        QString name;
        QList<Line> lines;
    };
    Section *find(const QString &name);
    const Section *find(const QString &name) const;

    QList<Line> m_head; // lines before the first section
    QList<Section> m_sections;
};

} // namespace Mq::App::Hotkeys
