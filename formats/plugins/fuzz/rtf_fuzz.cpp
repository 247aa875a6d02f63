// SPDX-License-Identifier: GPL-3.0-or-later
// The rich-text writer fed by any sequence of script calls: each input byte picks an operation,
// the following bytes give its numbers and text. Whatever the calls, a refused one throws, and
// the written RTF stays ASCII with balanced groups.
#include <formats/plugins/rtfdocument.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using Mq::Formats::Plugins::Rtf::Document;

namespace {

struct Input
{
    const uint8_t *data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    int byte() { return at < size ? data[at++] : 0; }
    int number() { return int(int8_t(byte())); } // small, signed: reaches both edges
    QString text()
    {
        const int length = byte() % 16;
        QString t;
        for (int i = 0; i < length && at + 1 < size; ++i, at += 2)
            t += QChar(char16_t(data[at] | (data[at + 1] << 8)));
        return t;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Document d;
    Input in{data, size};
    while (in.more()) {
        try {
            switch (in.byte() % 7) {
            case 0:
                d.CreateTable(in.number(), in.number());
                break;
            case 1: {
                const int c = in.number(), r = in.number(), a = in.number();
                d.SetCellText(c, r, in.text(), a);
                break;
            }
            case 2: {
                const int c = in.number(), r = in.number();
                d.SetCellWidth(c, r, in.number() * 4);
                break;
            }
            case 3:
                d.SetLineSpacing(in.number() * 8);
                break;
            case 4: {
                const int i = in.number();
                d.SetLine(i, in.text());
                break;
            }
            case 5:
                (void)d.Line(in.number());
                break;
            default:
                d.Clear();
            }
        } catch (const std::runtime_error &) {
            // refused calls are the script's run-time errors
        }
    }
    const QByteArray rtf = d.ToRtf();
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (uchar(c) >= 0x80)
            std::abort();
        if (c == '\\') {
            ++i; // an escaped brace or backslash is text
            continue;
        }
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (depth < 0)
            std::abort();
    }
    if (depth != 0)
        std::abort();
    return 0;
}
