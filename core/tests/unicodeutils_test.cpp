// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/unicodeutils.h>

#include <core/timecode.h>

#include <QLocale>

#include <gtest/gtest.h>

using namespace Mq::Core;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// SplitIntoList is expected to append to the list it is given, so each case starts from {"old"}
// and expects its pieces after that entry. An empty piece is kept at the start or between two
// separators, but not at the end: "a|b|" gives two pieces and empty text gives none.
TEST(SplitIntoList, KeepsALeadingEmptyPieceButNoTrailingOne)
{
    const struct
    {
        const char *text;
        QStringList pieces;
    } cases[] = {
        {"a|b|c", {"a", "b", "c"}}, {"a|b|", {"a", "b"}}, {"|a", {"", "a"}}, {"", {}},
        {"a||b", {"a", "", "b"}},
    };
    for (const auto &c : cases) {
        QStringList list{"old"};
        SplitIntoList(list, c.text, "|");
        EXPECT_EQ(list, QStringList{"old"} + c.pieces) << c.text;
    }
}

TEST(UnicodeUtils, WordCharactersAndCombiningMarks)
{
    // Letters of several kinds count as word characters, and so do a digit and "|". A blank, a
    // hyphen, a comma, a superscript digit and the character given as bytes do not.
    for (const char *ch : {"a", "Z", "ǅ", "ʰ", "中", "7", "|", "ß"})
        EXPECT_TRUE(IsWordChar(u(ch)[0])) << ch;
    for (const char *ch : {" ", "-", ",", "²", "\xcc\x81"})
        EXPECT_FALSE(IsWordChar(u(ch)[0])) << ch;
    // The combining-mark range is checked at its edges: 0x0300 and 0x036D lie inside it, while
    // 0x036E just above and 0x02FF just below lie outside.
    EXPECT_TRUE(IsCombiningMark(QChar(0x0300)));
    EXPECT_TRUE(IsCombiningMark(QChar(0x036D)));
    EXPECT_FALSE(IsCombiningMark(QChar(0x036E)));
    EXPECT_FALSE(IsCombiningMark(QChar(0x02FF)));
}

TEST(UnicodeUtils, DecomposePutsMarksFirstAndComposeUndoesIt)
{
    // Only the five accents become spacing characters; others stay combining marks.
    EXPECT_EQ(WideDeCompose(u("é"), false), u("\xcc\x81") + "e");
    // Each pair is checked both ways, as decomposing with false and composing back. The table
    // therefore also shows that WideCompose undoes WideDeCompose on these strings, including a
    // mixed word with a mark that is not one of the five accents.
    const struct
    {
        const char *composed;
        const char *decomposed;
    } cases[] = {
        {"ê", "^e"},
        {"à", "`a"},
        {"ñ", "~n"},
        {"ȯ", "\xef\xa3\xb8o"},
        {"ā", "\xc2\xaf"
              "a"},
        {"Façade ĝî", "Fa\xcc\xa7"
                      "cade ^g^i"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WideDeCompose(u(c.composed), false), u(c.decomposed)) << c.composed;
        EXPECT_EQ(WideCompose(u(c.decomposed)), u(c.composed)) << c.composed;
    }
    // The last character is not looked at by compose.
    EXPECT_EQ(WideCompose("a^"), "a^");
    // With true as the second argument, a ligature is split into its plain letters.
    EXPECT_EQ(WideDeCompose(u("ﬁ"), true), "fi");
}

TEST(UnicodeUtils, IsoDatesIgnoreTheUsersLocale)
{
    // Setting a German default locale makes any locale-dependent output show up. The C locale is
    // set back at the end, and because only EXPECT checks are used, that line runs even when a
    // check fails.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(DateTimeToISOStr(QDateTime(QDate(2014, 1, 2), QTime(13, 5, 9))),
              "2014-01-02T13:05:09");
    // A time of exactly midnight is written as the date alone, and reading a date alone gives
    // midnight.
    EXPECT_EQ(DateTimeToISOStr(QDateTime(QDate(2014, 1, 2), QTime(0, 0))), "2014-01-02");
    EXPECT_EQ(ISOStrToDateTime("2014-01-02T13:05:09"),
              QDateTime(QDate(2014, 1, 2), QTime(13, 5, 9)));
    EXPECT_EQ(ISOStrToDateTime("2014-01-02"), QDateTime(QDate(2014, 1, 2), QTime(0, 0)));
    // For text that is not ISO, the test only requires a result no earlier than this moment, not
    // an error.
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_GE(ISOStrToDateTime("02.01.2014"), before);
    QLocale::setDefault(QLocale::c());
}

TEST(UnicodeUtils, InvariantNumbers)
{
    // German uses the comma as its decimal separator, so a point being accepted here shows that
    // the invariant functions ignore the locale.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(StrToFloatInvariant("25.5"), 25.5);
    EXPECT_DOUBLE_EQ(StrToFloatInvariant(" -1.5E3 "), -1500);
    // The starting value 7 is checked again after the three failed calls, which shows that a
    // failing TryStrToFloatInvariant leaves its output untouched.
    double v = 7;
    EXPECT_FALSE(TryStrToFloatInvariant("25,5", v));
    EXPECT_FALSE(TryStrToFloatInvariant("1,000", v));
    EXPECT_FALSE(TryStrToFloatInvariant("", v));
    EXPECT_EQ(v, 7);
    // The non-Try variant raises EConvertError where the Try variant returns false.
    EXPECT_THROW(StrToFloatInvariant("abc"), EConvertError);

    // General format uses the shortest form that reads back: 0.1 + 0.2 prints as "0.3". Integers
    // have no point, exponents are written as "E" with no plus sign or padding, and a 15-digit
    // integer stays in plain form.
    const struct
    {
        double value;
        const char *general;
    } general[] = {{0.1 + 0.2, "0.3"},
                   {25, "25"},
                   {29.97, "29.97"},
                   {1e20, "1E20"},
                   {1.5e-7, "1.5E-7"},
                   {-0.0001, "-0.0001"},
                   {123456789012345.0, "123456789012345"}};
    for (const auto &c : general)
        EXPECT_EQ(FloatToStrInvariant(c.value), c.general) << c.general;

    // In fixed format, halves round away from zero: 0.125 gives "0.13" and -2.5 gives "-3". 9.9996
    // carries into a new digit as "10.000", and -0.0004 loses its sign as "0.000". A request for
    // 20 places yields 18, and 1e16 falls back to exponent form.
    const struct
    {
        double value;
        int digits;
        const char *fixed;
    } fixed[] = {{29.97002997, 3, "29.970"}, {23.976, 3, "23.976"},
                 {25, 3, "25.000"},          {0.1 + 0.2, 20, "0.300000000000000000"},
                 {0.125, 2, "0.13"},         {9.9996, 3, "10.000"},
                 {-0.0004, 3, "0.000"},      {-2.5, 0, "-3"},
                 {0.000123, 5, "0.00012"},   {1e16, 2, "1E16"}};
    for (const auto &c : fixed)
        EXPECT_EQ(FloatToStrFInvariant(c.value, c.digits), c.fixed) << c.fixed;
    QLocale::setDefault(QLocale::c());
}

TEST(UnicodeUtils, HexToInt)
{
    // A trailing "h" is accepted and leading zeros are fine, but a "$" prefix is not. Anything
    // unreadable, or more than 16 digits, gives 0, while sixteen F digits wrap to -1 in int64_t.
    const struct
    {
        const char *text;
        int64_t value;
    } cases[] = {{"240", 0x240},
                 {"240h", 0x240},
                 {"ff", 255},
                 {"$240", 0},
                 {"", 0},
                 {"h", 0},
                 {"2HH", 0},
                 {"FFFFFFFFFFFFFFFF", -1},
                 {"10000000000000000", 0},
                 {"0010", 16}};
    for (const auto &c : cases)
        EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
}

TEST(UrlCoding, EncodesAndDecodesUtf8)
{
    // With true a blank becomes "+", with false it becomes "%20". "/" and non-ASCII characters
    // become percent-encoded UTF-8 bytes.
    EXPECT_EQ(UrlEncodeUtf8(u("a b/é"), true), "a+b%2F%C3%A9");
    EXPECT_EQ(UrlEncodeUtf8(u("a b/é"), false), "a%20b%2F%C3%A9");
    // Of these punctuation characters only "~" is encoded.
    EXPECT_EQ(UrlEncodeUtf8("!$'()*-._@~", false), "!$'()*-._@%7E");
    const struct
    {
        const char *encoded;
        const char *decoded;
    } cases[] = {
        {"a+b%2F%C3%A9", "a b/é"},
        {"\\u00e9t\\u00E9", "été"},
        {"%", "%"},
        {"%4", "%4"},
        {"%zz", "%zz"},
        {"\\u12", "\\u12"},
        {"\\", "\\"},
        {"%C3", "\xef\xbf\xbd"},       // cut UTF-8 sequence
        {"%FFok", "\xef\xbf\xbdok"},   // byte that is never UTF-8
        {"\\ud800x", "\xef\xbf\xbdx"}, // unpaired surrogate
        {"\\ud83d\\ude00", "😀"},
        {"%E2%82%AC%20", "€ "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlDecodeUtf8(u(c.encoded)), u(c.decoded)) << c.encoded;
}

TEST(HtmlDecode, DecodesEntitiesAndNumbers)
{
    // Named entities and decimal or hex numeric references ("x" or "X") are decoded. A number that
    // is too large, a lone surrogate value, or zero gives one fallback character rather than an
    // error.
    const struct
    {
        const char *encoded;
        const char *decoded;
    } cases[] = {
        {"&lt;i&gt; &amp; &#65;", "<i> & A"},
        {"&quot;x&quot;", "\"x\""},
        {"&#x41;&#X3b1;", "Aα"},
        {"&#128512;", "😀"},
        {"&#99999999999999999999;", "\xef\xbf\xbd"},
        {"&#55357;", "\xef\xbf\xbd"},
        {"&#0;", "\xef\xbf\xbd"},
        {"plain", "plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlDecode(u(c.encoded)), u(c.decoded)) << c.encoded;
}

TEST(HtmlDecode, RejectsWhatStartsNoEntity)
{
    // Each case expects EConvertError with "InvalidHTMLEncodedChar: " followed by the two
    // characters starting at the "&", or just "&" at the end of the text. So a reference without
    // its ";" is refused even when its name or number is valid.
    const struct
    {
        const char *encoded;
        const char *message;
    } cases[] = {
        {"a &x b", "InvalidHTMLEncodedChar: &x"}, {"&amp", "InvalidHTMLEncodedChar: &a"},
        {"&", "InvalidHTMLEncodedChar: &"},       {"&#", "InvalidHTMLEncodedChar: &#"},
        {"&#65", "InvalidHTMLEncodedChar: &#"},   {"&#;", "InvalidHTMLEncodedChar: &#"},
        {"&ltx", "InvalidHTMLEncodedChar: &l"},
    };
    for (const auto &c : cases) {
        try {
            HtmlDecode(c.encoded);
            // This is reached only when HtmlDecode returned, which marks the case failed without
            // stopping the loop.
            ADD_FAILURE() << "no error for " << c.encoded;
        } catch (const EConvertError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
