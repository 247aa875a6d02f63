// SPDX-License-Identifier: GPL-3.0-or-later
// Shared fixtures of the broadcast format tests: hex byte strings, a scripted prompter and tables
// in a temporary data folder.
#pragma once

#include <formats/broadcast/broadcasttables.h>

#include <core/mqtext.h>
#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <ostream>

// Readable failure messages for texts and byte strings.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace Mq::Formats::Broadcast::Test {

// "E8 03 'A' 00": hexadecimal bytes and quoted ASCII text, separated by blanks.
inline QByteArray Bytes(const char *text)
{
    QByteArray out;
    const QByteArray s(text);
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
        } else if (s[i] == '\'') {
            const qsizetype end = s.indexOf('\'', i + 1);
            out.append(s.mid(i + 1, end - i - 1));
            i = end + 1;
        } else {
            out.append(char(s.mid(i, 2).toUInt(nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

inline QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

// Answers questions from a queue (the default answer when it runs dry) and records them.
class ScriptedPrompter final : public FormatPrompter
{
public:
    explicit ScriptedPrompter(std::deque<bool> answers = {}) : m_answers(std::move(answers)) {}
    bool askYesNo(const QString &question, bool defaultAnswer) override
    {
        asked.append(question);
        if (m_answers.empty())
            return defaultAnswer;
        const bool answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void inform(const QString &message) override { informed.append(message); }

    QStringList asked;
    QStringList informed;

private:
    std::deque<bool> m_answers;
};

// A subtitle whose last lines are bottomLines, with the cues given.
inline Core::MQText BottomSubtitle(QList<QString> bottomLines, int32_t in, int32_t out)
{
    Core::MQText t = Core::InitMQText();
    for (qsizetype i = 0; i < bottomLines.size(); ++i)
        t.Lines[size_t(Core::MaxLines - bottomLines.size() + i)] = bottomLines[i];
    t.InCue = in;
    t.OutCue = out;
    return t;
}

// The repository's own tables, read from its data folder.
inline BroadcastTables &RepoTables()
{
    static BroadcastTables tables(QStringLiteral(MQ_SOURCE_DIR "/data"));
    return tables;
}

// A data folder of the test's own, holding the files given (name, content).
class TableFolder
{
public:
    TableFolder &with(const QString &name, const QByteArray &content)
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return *this;
    }
    QString path() const { return m_dir.path(); }
    std::unique_ptr<BroadcastTables> tables() const
    {
        return std::make_unique<BroadcastTables>(m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};

} // namespace Mq::Formats::Broadcast::Test
