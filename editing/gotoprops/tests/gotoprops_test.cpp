// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/gotoprops/gotoprops.h>

#include <core/timecode.h>

#include <gtest/gtest.h>

using namespace Mq;
using namespace Mq::Editing::GotoProps;

TEST(ValidateGoto, Table)
{
    struct Case
    {
        QString entry;
        int highest;
        // The whole outcome is compared with the defaulted ==, so the message text must match
        // exactly.
        GotoOutcome outcome;
    } cases[] = {
        {"12", 41, {12, true, {}}},
        {"41", 41, {41, true, {}}},
        {"45", 41, {41, true, "Error value must be less than 42"}},
        {"42", 41, {41, true, "Error value must be less than 42"}},
        {"-3", 41, {0, true, "Error value must be positive"}},
        {"abc", 41, {-1, false, "Error must be a valid number"}},
        {"", 41, {-1, false, "Error must be a valid number"}},
        {" 7 ", 41, {7, true, {}}},
        {"500", -1, {500, true, {}}}, // no limit
        {"0", 0, {0, true, {}}},
    };
    // The entry is streamed on failure so the failing row can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(ValidateGoto(c.entry, c.highest), c.outcome) << c.entry.toStdString();
}

namespace {
// Three entries share the English name "English" and differ only by abbreviation; index 2, "ENU",
// is the fallback used by the tests below.
QList<LanguageItem> languages()
{
    return {{"English (Australia)", "English", "ENA"},
            {"English (United Kingdom)", "English", "ENG"},
            {"English (United States)", "English", "ENU"},
            {"dansk (Danmark)", "Danish", "DAN"},
            {"русский (Россия)", "Russian", "RUS"}};
}
} // namespace

// Every row passes 2 as the fallback.
TEST(FindLanguage, Table)
{
    struct Case
    {
        QString language, code;
        int index;
    } cases[] = {
        {"English", "ENG", 1},           // the abbreviation names the country
        {"Danish", "", 3},               // English name
        {"русский (Россия)", "", 4},     // shown name
        {"English (Ireland)", "ENI", 0}, // the first whose English name occurs in it
        {"Klingon", "KLI", 2},           // nothing: the preferences' selection
        {"", "DAN", 2},                  // no language: the preferences' selection
    };
    // Each call builds a fresh list; the order matters because matches take the first entry.
    for (const Case &c : cases)
        EXPECT_EQ(FindLanguage(languages(), c.language, c.code, 2), c.index)
            << c.language.toStdString();
}

// Texts in many scripts, a trailing line break and a set time code must all come back unchanged
// after going to the fields and back.
TEST(PropertiesFields, RoundTripKeepsEveryFieldAndUnicode)
{
    Core::MetaData meta;
    meta.OriginalTitle = QStringLiteral("Летний дождь");
    meta.OriginalEpisode = QStringLiteral("第一話 「旅立ち」");
    meta.Title = QStringLiteral("Ζεστή βροχή");
    meta.Episode = QStringLiteral("مرحلة ١");
    meta.TranslatorName = QStringLiteral("Đặng Thị Hồng");
    meta.TranslatorContactDetails = QStringLiteral("hồng@例え.jp");
    meta.EditorName = QStringLiteral("Łukasz Żółć");
    meta.EditorContactDetails = QStringLiteral("+48 ☎");
    meta.PublisherName = QStringLiteral("שלום הפקות");
    meta.ReferenceCode = QStringLiteral("Ref-№7");
    meta.RevisionNumber = 4;
    meta.StartTimeCode = Core::StringToMilisec(QStringLiteral("10:00:00:00"));
    meta.Language = QStringLiteral("Russian");
    meta.LanguageCode = QStringLiteral("RUS");
    meta.Comment = QStringLiteral("first line\nвторая строка\n");
    // The trailing LF becomes a trailing CR LF, and the language is found by its code "RUS" at
    // index 4.
    const PropertiesFields shown = FieldsFromMetaData(meta, languages(), 0);
    EXPECT_EQ(shown.comment, QStringLiteral("first line\r\nвторая строка\r\n"));
    EXPECT_EQ(shown.language, 4);
    Core::MetaData back = meta;
    back.Clear();
    // Date has no field among the dialog's fields, so it is copied back by hand before the whole
    // metadata is compared.
    back.Date = meta.Date;
    FieldsToMetaData(shown, languages(), back);
    EXPECT_EQ(back, meta);
}

TEST(PropertiesFields, EmptyStartMaskIsUnset)
{
    Core::MetaData meta;
    meta.StartTimeCode = -1;
    // The metadata names no language, so the fields take the fallback 2.
    PropertiesFields f = FieldsFromMetaData(meta, languages(), 2);
    // The text for the unset time code is written explicitly, as the dialog shows it for an empty
    // mask.
    f.startTime = Core::MilisecToString(-1);
    // A set value is placed first so the write of the unset time code can be seen to replace it.
    meta.StartTimeCode = 1234;
    FieldsToMetaData(f, languages(), meta);
    EXPECT_EQ(meta.StartTimeCode, -1);
    // No language in the document: the preferences' selection is offered and written on Ok.
    EXPECT_EQ(f.language, 2);
    // Index 2 in the list is "ENU", so Ok writes that code even though the document had none.
    EXPECT_EQ(meta.LanguageCode, "ENU");
}
