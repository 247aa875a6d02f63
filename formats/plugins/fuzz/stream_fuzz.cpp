// SPDX-License-Identifier: GPL-3.0-or-later
// A binary file of any content read by a plug-in through TMemoryStreamEx: each byte read picks
// the next typed read, so every read meets every position and the end of the stream.
#include <formats/plugins/pluginhost.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Mq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.bin"));
    static Formats::Plugins::PluginHost host;
    static const bool compiled = host.Engine().compile(
        QStringLiteral(
            "var s: TMemoryStreamEx; k: Byte; n: Integer; ex: Extended; st: string;\n"
            "chars: TCharArray; cu: Currency; sg: Single; d: Double; lb: LongBool; w: Word;\n"
            "begin s := TMemoryStreamEx.Create; s.LoadFromFile('%1');\n"
            "while s.Position < s.Size do begin s.ReadByte(k);\n"
            "case k mod 9 of 0: s.ReadInteger(n); 1: s.ReadExtended(ex);\n"
            "2: s.ReadNTCSIntoString(st); 3: begin SetLength(chars, k mod 5); "
            "s.ReadCharArray(chars); end;\n"
            "4: s.ReadCurrency(cu); 5: s.ReadSingle(sg); 6: s.ReadDouble(d); "
            "7: s.ReadLongBool(lb);\n"
            "8: begin s.ReadWord(w); s.Position := s.Position + (w mod 7) - 3; end; end; end;\n"
            "s.Free; end.")
            .arg(path));
    if (!compiled) {
        qWarning("%s", qPrintable(host.Engine().firstError().toString()));
        std::abort();
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    host.SetStepLimit(1'000'000);
    // A seek before the start is the script's run-time error, and seeking back may loop until
    // the step limit; nothing else may fail.
    const QString error = host.Engine().runMain().error();
    if (!error.isEmpty() && !error.contains(QStringLiteral("Stream position")) &&
        !error.contains(QStringLiteral("step limit"))) {
        qWarning("%s", qPrintable(error));
        std::abort();
    }
    return 0;
}
