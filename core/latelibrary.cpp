// SPDX-License-Identifier: GPL-3.0-or-later
#include "latelibrary.h"

#include "logging.h"

#include <platform/modules/moduleloader.h>

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Mq::Core {

LateLibrary::LateLibrary(const char *label, const char *fileName,
                         std::initializer_list<const char *> symbols)
    : m_label(QString::fromLatin1(label)), m_names(symbols),
      m_fileName(QString::fromLatin1(fileName))
{}

Result<void> LateLibrary::load()
{
    // This fast path needs no mutex: the acquire pairs with the release store below, so a non-null
    // pointer guarantees that the filled m_symbols is visible.
    if (m_loaded.load(std::memory_order_acquire))
        return Success();
    std::lock_guard lock(m_mutex);
    // A second check under the mutex, since another thread may have finished loading while this
    // one waited; the mutex already orders it, so relaxed is enough.
    if (m_loaded.load(std::memory_order_relaxed))
        return Success();
    auto found = Platform::Modules::LoadSymbols(m_fileName, m_names);
    if (!found) {
        const Platform::Modules::SymbolsFailure &failure = found.failure();
        // An empty missing list means the file itself failed; otherwise the message names each
        // absent symbol.
        if (failure.missing.isEmpty())
            return Error{QStringLiteral("%1 cannot be loaded (%2)").arg(m_label, failure.text)};
        return Error{QStringLiteral("%1 (%2) lacks %3")
                         .arg(m_label, failure.text, failure.missing.join(QStringLiteral(", ")))};
    }
    // m_symbols is assigned only here, before publishing, and never again once m_loaded is set, so
    // the pointer stays valid.
    m_symbols = std::move(found.value());
    m_loaded.store(m_symbols.data(), std::memory_order_release);
    return Success();
}

const QFunctionPointer *LateLibrary::loadOrEnd()
{
    if (const Result<void> loaded = load(); !loaded) {
        LogLine(loaded.error());
        std::fprintf(stderr, "%s\n", qPrintable(loaded.error()));
        std::abort();
    }
    return m_loaded.load(std::memory_order_acquire);
}

QString LateLibrary::setFileName(const QString &fileName)
{
    // Taken under the mutex so that a concurrent load reads either the old name or the new one.
    std::lock_guard lock(m_mutex);
    return std::exchange(m_fileName, fileName);
}

} // namespace Mq::Core
