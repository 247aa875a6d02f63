// SPDX-License-Identifier: GPL-3.0-or-later
#include <formats/usf/editlist.h>

#include <gtest/gtest.h>

using Mq::Formats::Usf::ReadEDLV;

TEST(EditList, TakesStartAndStopOnlyWhenTwoValuesWereFound)
{
    // ok is the expected return value of ReadEDLV; start and stop are the expected values
    // afterwards.
    const struct
    {
        const char *name;
        QByteArray xml;
        bool ok;
        QString start, stop;
    } cases[] = {
        {"start and stop",
         "<e><c><tc><start>00:00:01:00</start><stop>00:02:00:00</stop></tc></c></e>", true,
         "00:00:01:00", "00:02:00:00"},
        {"a single start leaves both", "<e><c><tc><start>00:00:01:00</start></tc></c></e>", true,
         "old start", "old stop"},
        {"two starts and no stop", "<e><c><tc><start>A</start><start>B</start></tc></c></e>", true,
         "A", ""},
        {"too shallow", "<tc><start>A</start><stop>B</stop></tc>", true, "old start", "old stop"},
        {"not under tc", "<e><c><x><start>A</start><stop>B</stop></x></c></e>", true, "old start",
         "old stop"},
        {"external entity refused",
         "<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
         "<e><c><tc><start>&x;</start><stop>&x;</stop></tc></c></e>",
         false, "old start", "old stop"},
        {"broken XML", "<e><c><tc><start>A</start><stop>B</sto", false, "old start", "old stop"},
    };
    // Every case starts from "old start" and "old stop", so a value that was left untouched shows
    // up as the old text. "too shallow" keeps the old values because tc has no element above it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString start = QStringLiteral("old start"), stop = QStringLiteral("old stop");
        // In the broken-XML case start and stop were both found, yet both keep their old values,
        // because ReadEDLV assigns them only when parsing ends without error.
        EXPECT_EQ(ReadEDLV(c.xml, start, stop), c.ok);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(stop, c.stop);
    }
}
