// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordtransfer.h"

#include <core/memmanager.h>
#include <platform/wordproc/wordprocessorsession.h>

namespace Mq::Editing::RangeText {

// Everything after the last CR is dropped, along with that CR. For "a\rb\rtail" lastCr is 3, so s
// is "a\rb" and the result is "a\r\nb". Text with no CR at all gives an empty string.
QString WordTextToRangeText(const QString &wordText)
{
    const qsizetype lastCr = wordText.lastIndexOf(QLatin1Char('\r'));
    if (lastCr < 0)
        return {};
    QString s = wordText.left(lastCr);
    // Folding existing CR LF pairs to a lone CR first keeps the next replace from turning them
    // into CR CR LF.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    return s;
}

Core::Result<void> InitWindowWord(Platform::WordProc::IWordProcessorSession &session,
                                  const Core::TMemManager &document)
{
    const Core::MetaData &meta = document.GetMetaData();
    // The language code is sent when there is one; the language name is used only when the code is
    // empty.
    const QString language = meta.LanguageCode.isEmpty() ? meta.Language : meta.LanguageCode;
    const QString text =
        document.Count() > 0 ? BuildRangeText(document, 0, document.Count() - 1, false) : QString();
    return session.start(text, language);
}

SaveResult CloseWindowWord(Platform::WordProc::IWordProcessorSession &session,
                           Core::TMemManager &document)
{
    if (!session.active())
        return {};
    return SaveTextToWordFormat(document, 0, WordTextToRangeText(session.finish()),
                                SaveMode::FromWordProcessor);
}

} // namespace Mq::Editing::RangeText
