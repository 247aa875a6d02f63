// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/codepage/codepage.h>

#include <gtest/gtest.h>

#include <iconv.h>

using namespace Mq::Platform::CodePage;

namespace {

// What glibc's own converter makes of one byte; none when it refuses the byte.
std::optional<char16_t> glibcDecode(const char *charset, uint8_t byte)
{
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char *inPtr = in;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || sizeof out - outLeft != 2)
        return std::nullopt;
    return static_cast<char16_t>(out[0] | (out[1] << 8));
}

} // namespace

TEST(CodePage, EveryByteOfTheDefaultPagesMatchesGlibcAndRoundTrips)
{
    for (const auto &[number, charset] : {std::pair{850, "CP850"}, std::pair{1252, "CP1252"}}) {
        const CodePage *page = codePage(number);
        ASSERT_NE(page, nullptr);
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << number << " byte " << b);
            const char16_t ch = page->toUnicode(static_cast<uint8_t>(b));
            // Bytes glibc leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D in 1252) become the C1
            // control of the same value, as the original platform did.
            EXPECT_EQ(ch, glibcDecode(charset, static_cast<uint8_t>(b)).value_or(char16_t(b)));
            EXPECT_EQ(page->fromUnicode(ch), std::optional<uint8_t>(b));
        }
    }
}

TEST(CodePage, EveryPageDecodesAndEncodesEachOfItsBytes)
{
    for (int number : availableCodePages()) {
        const CodePage *page = codePage(number);
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        const QString text = page->toUnicode(all);
        ASSERT_EQ(text.size(), 256);
        for (int b = 0; b < 256; ++b) {
            if (text[b].unicode() == 0xFFFD)
                continue; // a hole in the page: nothing can give this byte back
            EXPECT_EQ(page->fromUnicode(text[b].unicode()), std::optional<uint8_t>(b))
                << number << " byte " << b;
        }
    }
    EXPECT_EQ(availableCodePages().size(), 26);
}

TEST(CodePage, CharactersOutsideThePageBecomeTheDefaultCharacter)
{
    const CodePage &oem = *codePage(850);
    bool lossless = true;
    EXPECT_EQ(oem.fromUnicode(QString::fromUtf8("Zoë €5 Ω 😀"), &lossless),
              QByteArray("Zo\x89 ?5 ? ?"));
    EXPECT_FALSE(lossless);
    EXPECT_EQ(oem.fromUnicode(QString(QChar(0xD800)) + "x"), QByteArray("?x"));
    EXPECT_TRUE(oem.canEncode(QString::fromUtf8("Æble på dansk")));
    EXPECT_EQ(codePage(1252)->fromUnicode(QString::fromUtf8("€“x”")), QByteArray("\x80\x93x\x94"));
    EXPECT_EQ(codePage(1251)->toUnicode(QByteArray("\xcf\xf0\xe8")), QString::fromUtf8("При"));
}

TEST(CodePage, SystemPagesDefaultToAnsi1252AndOem850)
{
    EXPECT_EQ(systemAnsi().number(), 1252);
    EXPECT_EQ(systemOem().number(), 850);
    EXPECT_EQ(codePage(932), nullptr); // double-byte pages are not tables
    EXPECT_FALSE(setSystemOem(932));
    EXPECT_EQ(systemOem().number(), 850);
    EXPECT_TRUE(setSystemOem(437));
    EXPECT_EQ(systemOem().number(), 437);
    EXPECT_TRUE(setSystemOem(850));
    EXPECT_EQ(codePage(850)->charmapName(), "IBM850");
}

TEST(CodePage, DoubleBytePagesConvertBothWaysThroughGlibc)
{
    struct Case
    {
        int page;
        const char *text; // UTF-8
        QByteArray bytes;
    };
    const Case cases[] = {
        {932, "日本語", QByteArray("\x93\xFA\x96\x7B\x8C\xEA")},
        {932, "ｱ～a\\",
         QByteArray("\xB1\x81\x60"
                    "a\\")}, // half-width kana, Windows' tilde
        {936, "中文", QByteArray("\xD6\xD0\xCE\xC4")},
        {949, "한국어", QByteArray("\xC7\xD1\xB1\xB9\xBE\xEE")},
        {949, "똠", QByteArray("\x8C\x63")}, // beyond the older Korean standard
        {950, "中文", QByteArray("\xA4\xA4\xA4\xE5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.text);
        EXPECT_TRUE(isDoubleBytePage(c.page));
        EXPECT_EQ(decode(c.page, c.bytes), std::optional<QString>(QString::fromUtf8(c.text)));
        bool lossless = false;
        EXPECT_EQ(encode(c.page, QString::fromUtf8(c.text), &lossless),
                  std::optional<QByteArray>(c.bytes));
        EXPECT_TRUE(lossless);
    }
    // What a page lacks: an undefined byte or a lone lead byte decodes to U+FFFD, a character
    // outside the page (a pair is one character) encodes to '?'.
    EXPECT_EQ(decode(932, QByteArray("a\x81")), std::optional<QString>(QStringLiteral("a\uFFFD")));
    EXPECT_EQ(decode(936, QByteArray("\xFF"
                                     "b")),
              std::optional<QString>(QStringLiteral("\uFFFD"
                                                    "b")));
    bool lossless = true;
    EXPECT_EQ(encode(949, QString::fromUtf8("a😀中b"), &lossless),
              std::optional<QByteArray>(QByteArray("a?\xF1\xE9"
                                                   "b")));
    EXPECT_FALSE(lossless);
    // Single-byte pages answer through the same calls; unknown pages give nothing.
    EXPECT_EQ(decode(1253, QByteArray("\xD9")), std::optional<QString>(QStringLiteral("Ω")));
    EXPECT_FALSE(isDoubleBytePage(1252));
    EXPECT_EQ(decode(12345, QByteArray("a")), std::nullopt);
    EXPECT_EQ(encode(720, QStringLiteral("a")), std::nullopt);
}
