// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/unicode/customwidestrings.h>

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Mq::Core;

namespace {

// Writes the list into an in-memory buffer and returns whatever bytes reached it; ok, when given,
// receives SaveToStream's own result, so a refused save can be told apart from an empty list.
QByteArray save(TCustomWideStrings &list, bool withBOM, bool *ok = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool saved = list.SaveToStream(buffer, withBOM);
    if (ok)
        *ok = saved;
    return bytes;
}

} // namespace

TEST(TCustomWideStrings, SavesEachFormatByteForByte)
{
    // Each case pairs a format and BOM choice with the exact bytes expected for the line "aé"
    // followed by a CRLF line end; the EightBit case expects no mark even with withBOM set.
    const struct
    {
        TCustomWideStrings::SaveFormat format;
        bool withBOM;
        QByteArray bytes;
    } cases[] = {
        {TCustomWideStrings::Utf16LE, true,
         QByteArray("\xFF\xFE"
                    "a\0\xE9\0\r\0\n\0",
                    10)},
        {TCustomWideStrings::Utf16LE, false, QByteArray("a\0\xE9\0\r\0\n\0", 8)},
        {TCustomWideStrings::Utf16BE, true, QByteArray("\xFE\xFF\0a\0\xE9\0\r\0\n", 10)},
        {TCustomWideStrings::Utf8, true,
         QByteArray("\xEF\xBB\xBF"
                    "a\xC3\xA9\r\n")},
        {TCustomWideStrings::Utf8, false, QByteArray("a\xC3\xA9\r\n")},
        {TCustomWideStrings::EightBit, true, QByteArray("a\xE9\r\n")},
    };
    for (const auto &c : cases) {
        TCustomWideStrings list;
        list.Lines = {QString::fromUtf8("aé")};
        list.Format = c.format;
        // Streaming the format and BOM flag names the failing case, because the loop otherwise
        // gives no hint which row broke.
        EXPECT_EQ(save(list, c.withBOM), c.bytes) << c.format << " " << c.withBOM;
        EXPECT_TRUE(list.Saved());
    }
}

// Two lines that cannot be written in the default 8-bit code page must cause one question, not one
// per line; a refusal leaves the stream empty and the list unsaved.
TEST(TCustomWideStrings, EightBitAsksBeforeLosingCharactersAndWritesNothingWhenRefused)
{
    TCustomWideStrings list;
    list.Lines = {QString::fromUtf8("Привет"), "x"};
    list.Format = TCustomWideStrings::EightBit;
    int asked = 0;
    list.OnConfirmConversion = [&] {
        ++asked;
        return false;
    };
    bool ok = true;
    EXPECT_TRUE(save(list, true, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(list.Saved());
    EXPECT_EQ(asked, 1);

    // In the list's own code page nothing is lost.
    list.CodePage = 1251;
    // After the code page change no characters are lost, so this handler is set only to keep the
    // save from stopping if the question is asked.
    list.OnConfirmConversion = [] { return true; };
    EXPECT_EQ(save(list, false), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\nx\r\n"));
    EXPECT_TRUE(list.Saved());
}
