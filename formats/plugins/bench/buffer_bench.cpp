// SPDX-License-Identifier: GPL-3.0-or-later
// Memory a plug-in's 5 MB byte buffer costs, in each form a script holds one: a byte array it
// sizes itself, a byte array the file helper fills, a string read from a stream, the memory
// stream loaded from a file, and one written byte by byte (its growth leaves some room at the
// end). The counter "ratio" is the heap growth divided by the buffer's size (goal: under 2).
// Heap as glibc counts it (mallinfo2).
#include <formats/plugins/pluginhost.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace Mq;

namespace {

constexpr qint64 kBufferBytes = 5 * 1000 * 1000;

size_t allocated()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

const char *const kForms[] = {
    // a byte array the script sizes and fills
    "var a: TByteArray; i: Integer; begin Start; SetLength(a, $SIZE); for i := 0 to $SIZE - 1 do "
    "a[i] := i mod 251; Measure; end.",
    // a byte array the file helper fills
    "var a: TByteArray; begin Start; PluginFactory.PluginUtility.ReadFromStream('$FILE', a); "
    "Measure; "
    "end.",
    // a string read from a memory stream (the stream freed before measuring)
    "var m: TMemoryStream; b: string; begin Start; m := TMemoryStream.Create; "
    "m.LoadFromFile('$FILE');\n"
    "m.ReadBuffer(b, m.Size); m.Free; Measure; end.",
    // the typed memory stream itself
    "var m: TMemoryStreamEx; begin Start; m := TMemoryStreamEx.Create; m.LoadFromFile('$FILE'); "
    "Measure; "
    "end.",
    // the typed memory stream written byte by byte
    "var m: TMemoryStreamEx; i: Integer; begin Start; m := TMemoryStreamEx.Create;\n"
    "for i := 1 to $SIZE do m.WriteByte(i); Measure; end.",
};

void BM_FiveMegabyteBuffer(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("buffer.bin"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(kBufferBytes, '\x5a'));
    }
    Formats::Plugins::PluginHost host;
    Platform::Script::ScriptEngine &e = host.Engine();
    size_t before = 0, at = 0;
    e.addFunction(QStringLiteral("procedure Measure"),
                  [&](Platform::Script::CallContext &) { at = allocated(); });
    // Called first in each run: the previous run's buffer is gone by then.
    e.addFunction(QStringLiteral("procedure Start"),
                  [&](Platform::Script::CallContext &) { before = allocated(); });
    const QString source = QString::fromLatin1(kForms[state.range(0)])
                               .replace(QStringLiteral("$SIZE"), QString::number(kBufferBytes))
                               .replace(QStringLiteral("$FILE"), file);
    if (!e.compile(source)) {
        state.SkipWithError(e.firstError().toString().toStdString().c_str());
        return;
    }
    double ratio = 0;
    for (auto _ : state) {
        if (const auto ran = e.runMain(); !ran) {
            state.SkipWithError(ran.error().toStdString().c_str());
            return;
        }
        ratio = double(at - before) / double(kBufferBytes);
    }
    state.counters["ratio"] = ratio;
    state.counters["MB"] = double(at - before) / 1e6;
}
// One run per host: a later run starts while the previous run's globals still hold their buffer.
BENCHMARK(BM_FiveMegabyteBuffer)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
