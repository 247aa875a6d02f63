// SPDX-License-Identifier: GPL-3.0-or-later
// The double-byte pages through glibc's iconv. Their tables hold tens of thousands of characters
// each; glibc's converters are that data already, ship with the C library (libc6's gconv modules)
// and are the same source the single-byte tables were generated from, so nothing is copied here.
#include "codepage.h"

#include <iconv.h>

#include <cerrno>

namespace Mq::Platform::CodePage {

namespace {

// Windows page number -> glibc converter name.
const char *converterName(int number)
{
    switch (number) {
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    default:
        return nullptr;
    }
}

class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as it can; returns iconv's result and leaves errno as iconv set it.
    size_t run(const char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        return iconv(m_cd, const_cast<char **>(&in), &inLeft, &out, &outLeft);
    }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

} // namespace

bool isDoubleBytePage(int number)
{
    return converterName(number) != nullptr;
}

std::optional<QString> decode(int number, QByteArrayView bytes)
{
    if (const CodePage *page = codePage(number))
        return page->toUnicode(bytes);
    const char *name = converterName(number);
    if (!name)
        return std::nullopt;
    Converter cv("UTF-16LE", name);
    if (!cv.ok())
        return std::nullopt;
    // At most one UTF-16 unit per byte, or a pair for four bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    const char *in = bytes.data();
    size_t inLeft = size_t(bytes.size());
    char *const start = reinterpret_cast<char *>(text.data());
    char *out = start;
    size_t outLeft = size_t(text.size()) * 2;
    while (inLeft > 0) {
        if (cv.run(in, inLeft, out, outLeft) != size_t(-1))
            break;
        if (errno == E2BIG || outLeft < 2)
            break; // cannot happen: the room above is enough
        // A byte (or a lead byte without its trail) the page does not define.
        *reinterpret_cast<char16_t *>(out) = u'\xFFFD';
        out += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
        cv.reset();
    }
    text.resize((out - start) / 2);
    return text;
}

std::optional<QByteArray> encode(int number, QStringView text, bool *lossless)
{
    if (const CodePage *page = codePage(number))
        return page->fromUnicode(text, lossless);
    const char *name = converterName(number);
    if (!name)
        return std::nullopt;
    Converter cv(name, "UTF-16LE");
    if (!cv.ok())
        return std::nullopt;
    QByteArray bytes(text.size() * 2 + 4, Qt::Uninitialized);
    const char *in = reinterpret_cast<const char *>(text.utf16());
    size_t inLeft = size_t(text.size()) * 2;
    char *out = bytes.data();
    size_t outLeft = size_t(bytes.size());
    bool all = true;
    while (inLeft > 0) {
        if (cv.run(in, inLeft, out, outLeft) != size_t(-1))
            break;
        if (errno == E2BIG || outLeft < 1)
            break; // cannot happen: two bytes per unit at most
        // A character the page lacks (a pair outside the basic plane is one character).
        const char16_t unit = *reinterpret_cast<const char16_t *>(in);
        const size_t skip = QChar::isHighSurrogate(unit) && inLeft >= 4 ? 4 : 2;
        *out++ = CodePage::DefaultChar;
        --outLeft;
        in += skip;
        inLeft -= skip;
        all = false;
        cv.reset();
    }
    bytes.resize(out - bytes.data());
    if (lossless)
        *lossless = all;
    return bytes;
}

} // namespace Mq::Platform::CodePage
