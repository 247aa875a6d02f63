// SPDX-License-Identifier: GPL-3.0-or-later
// The engine against Lua 5.4 on small programs written in both languages, each in the idiom of
// its language. Lua runs as the `lua5.4` command and times its own work section with os.clock();
// our engine is timed around the same section. Run with --benchmark_repetitions=5 and compare the
// medians; the goal is every program within 1.5x of Lua.
// The Interrupt* benchmarks time how long a running script takes to stop once the interrupt hook
// starts answering true (goal: under 100 ms whatever the script is doing).
#include <platform/script/scriptengine.h>

#include <QtCore/QProcess>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Mq::Platform::Script;

namespace {

// Holds one workload written twice: once for this engine and once in idiomatic Lua. Both texts are
// plain Latin-1 literals, which both runners read with QString::fromLatin1.
struct Program
{
    const char *pascal; // `procedure Setup` (untimed) and `function Work: Integer` (timed)
    const char *lua;    // prints the seconds its work section took
};

// Makes a million calls to Add. Taking mod 1000003 on every step keeps s below 1000003, so s + i
// never exceeds about 2,000,002; without it the running sum would reach about 5e11.
const Program kIntLoop = {
    "function Add(a, b: Integer): Integer; begin Result := a + b; end;\n"
    "procedure Setup; begin end;\n"
    "function Work: Integer; var i, s: Integer;\n"
    "begin s := 0; for i := 1 to 1000000 do s := Add(s, i) mod 1000003; Result := s; end;\n"
    "begin end.",
    "local function add(a, b) return a + b end\n"
    "local t0 = os.clock()\n"
    "local s = 0\n"
    "for i = 1, 1000000 do s = add(s, i) % 1000003 end\n"
    "print(os.clock() - t0)\n"};

// 104858 pieces of 10 characters give 1048580 characters, just over 1 MiB (1048576). Each piece
// holds one 'e', so Work returns 104858. In the Lua version, 101 is the byte code of 'e'.
const Program kString = {
    "procedure Setup; begin end;\n"
    "function Work: Integer; var s: string; i, n: Integer;\n"
    "begin s := ''; for i := 1 to 104858 do s := s + 'abcdefghij';\n"
    "n := 0; for i := 1 to Length(s) do if s[i] = 'e' then Inc(n); Result := n; end;\n"
    "begin end.",
    "local t0 = os.clock()\n"
    "local parts = {}\n"
    "for i = 1, 104858 do parts[#parts + 1] = 'abcdefghij' end\n"
    "local s = table.concat(parts)\n"
    "local n = 0\n"
    "local byte = string.byte\n"
    "for i = 1, #s do if byte(s, i) == 101 then n = n + 1 end end\n"
    "print(os.clock() - t0)\n"};

const Program kParse = {
    "type TEntry = record H, M, S, F: Integer; Text: string; end;\n"
    "var Input: string; Entries: array of TEntry;\n"
    "procedure Setup; var i: Integer;\n"
    "begin Input := ''; for i := 0 to 9999 do\n"
    "  Input := Input + Format('%.2d:%.2d:%.2d:%.2d line %d',\n"
    "    [i div 3600 mod 24, i div 60 mod 60, i mod 60, i mod 25, i]) + #10; end;\n"
    "function Work: Integer; var p, q, n, count: Integer; line: string;\n"
    "begin SetLength(Entries, 10000); count := 0; p := 1; n := Length(Input);\n"
    "  while p <= n do begin\n"
    "    q := p; while (q <= n) and (Input[q] <> #10) do Inc(q);\n"
    "    line := Copy(Input, p, q - p);\n"
    "    with Entries[count] do begin\n"
    "      H := StrToInt(Copy(line, 1, 2)); M := StrToInt(Copy(line, 4, 2));\n"
    "      S := StrToInt(Copy(line, 7, 2)); F := StrToInt(Copy(line, 10, 2));\n"
    "      Text := Copy(line, 13, Length(line) - 12); end;\n"
    "    Inc(count); p := q + 1; end;\n"
    "  Result := count; end;\n"
    "begin end.",
    "local lines = {}\n"
    "for i = 0, 9999 do lines[#lines + 1] = string.format('%02d:%02d:%02d:%02d line %d',\n"
    "  i // 3600 % 24, i // 60 % 60, i % 60, i % 25, i) end\n"
    "local input = table.concat(lines, '\\n') .. '\\n'\n"
    "local t0 = os.clock()\n"
    "local entries = {}\n"
    "for h, m, s, f, text in input:gmatch('(%d%d):(%d%d):(%d%d):(%d%d) ([^\\n]*)\\n') do\n"
    "  entries[#entries + 1] = {H = tonumber(h), M = tonumber(m), S = tonumber(s), F = "
    "tonumber(f), Text = text}\n"
    "end\n"
    "assert(#entries == 10000)\n"
    "print(os.clock() - t0)\n"};

// Two appends per turn over 104858 turns give a length of 104858 * 10 = 1048580. Lua checks this
// with assert; the Pascal version returns it as Work's result.
const Program kAppendPieces = {
    "procedure Setup; begin end;\n"
    "function Work: Integer; var s, a, b: string; i: Integer;\n"
    "begin a := 'abcde'; b := 'fghij'; s := '';\n"
    "for i := 1 to 104858 do s := s + a + b; Result := Length(s); end;\n"
    "begin end.",
    "local t0 = os.clock()\n"
    "local a, b = 'abcde', 'fghij'\n"
    "local parts = {}\n"
    "for i = 1, 104858 do parts[#parts + 1] = a; parts[#parts + 1] = b end\n"
    "local s = table.concat(parts)\n"
    "assert(#s == 1048580)\n"
    "print(os.clock() - t0)\n"};

// Grows the array by exactly one element 100000 times. This stresses resizing one element at a
// time rather than reserving space in advance.
const Program kGrowArray = {
    "procedure Setup; begin end;\n"
    "function Work: Integer; var a: array of Integer; i: Integer;\n"
    "begin for i := 0 to 99999 do begin SetLength(a, Length(a) + 1); a[High(a)] := i; end;\n"
    "Result := Length(a); end;\n"
    "begin end.",
    "local t0 = os.clock()\n"
    "local a = {}\n"
    "for i = 0, 99999 do a[#a + 1] = i end\n"
    "assert(#a == 100000)\n"
    "print(os.clock() - t0)\n"};

// Setup builds "w0 w1 ... w99999". The loop's extra pass at i = len + 1 stands in for a final
// space, so the last word is also stored. Work then rejoins the words and raises an error if the
// result differs from Input, so the answer is checked as well as timed.
const Program kSplitJoin = {
    "var Input: string;\n"
    "procedure Setup; var i: Integer;\n"
    "begin Input := 'w0'; for i := 1 to 99999 do Input := Input + ' w' + IntToStr(i); end;\n"
    "function Work: Integer; var Words: array of string; n, i, start, len: Integer; s: string;\n"
    "begin n := 0; start := 1; len := Length(Input);\n"
    "  for i := 1 to len + 1 do\n"
    "    if (i > len) or (Input[i] = ' ') then begin\n"
    "      SetLength(Words, n + 1); Words[n] := Copy(Input, start, i - start); Inc(n); start := i "
    "+ 1;\n"
    "    end;\n"
    "  s := Words[0]; for i := 1 to n - 1 do s := s + ' ' + Words[i];\n"
    "  if s <> Input then RaiseException(erCustomError, 'join differs');\n"
    "  Result := n; end;\n"
    "begin end.",
    "local words = {'w0'}\n"
    "for i = 1, 99999 do words[#words + 1] = 'w' .. i end\n"
    "local input = table.concat(words, ' ')\n"
    "local t0 = os.clock()\n"
    "local list = {}\n"
    "for w in input:gmatch('%S+') do list[#list + 1] = w end\n"
    "local s = table.concat(list, ' ')\n"
    "assert(#list == 100000 and s == input)\n"
    "print(os.clock() - t0)\n"};

// Compiles the program and runs Setup once, outside the timed loop, so only the calls to Work are
// measured; if compiling fails, the short-circuit means Setup never runs.
void runScript(benchmark::State &state, const Program &p)
{
    ScriptEngine engine;
    if (!engine.compile(QString::fromLatin1(p.pascal)) ||
        !engine.callFunction(QStringLiteral("Setup"))) {
        state.SkipWithError("script failed");
        return;
    }
    for (auto _ : state) {
        // Every call to Work reuses the same engine, so globals that Setup filled (such as Input)
        // are still in place on each iteration.
        RunResult<QVariant> result = engine.callFunction(QStringLiteral("Work"));
        if (!result) {
            state.SkipWithError(result.error().toUtf8().constData());
            return;
        }
        // Keeps the result alive so the call to Work cannot be optimized away.
        benchmark::DoNotOptimize(result.value());
    }
}

// Starts a new lua5.4 process on each iteration and passes the chunk with -e. The process start-up
// is not counted: the seconds that Lua reports for its own work section become the iteration time,
// which only takes effect with UseManualTime.
void runLua(benchmark::State &state, const Program &p)
{
    for (auto _ : state) {
        QProcess lua;
        lua.start(QStringLiteral("lua5.4"), {QStringLiteral("-e"), QString::fromLatin1(p.lua)});
        // A timeout after 60 seconds, a missing binary and a non-zero exit code all lead to the
        // same skip.
        if (!lua.waitForFinished(60000) || lua.exitCode() != 0) {
            state.SkipWithError("lua5.4 is not available or failed");
            return;
        }
        bool ok = false;
        // trimmed() removes the newline that print adds. Empty or non-numeric output leaves ok
        // false.
        const double seconds = lua.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("lua5.4 printed no time");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

// The engine benchmarks use the library's own timing of each loop iteration. The Lua benchmarks
// use UseManualTime so that the time Lua printed is what gets reported.
BENCHMARK_CAPTURE(runScript, IntLoopWithCalls, kIntLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, IntLoopWithCalls, kIntLoop)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, BuildAndScan1MB, kString)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, BuildAndScan1MB, kString)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, Parse10000Lines, kParse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, Parse10000Lines, kParse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, AppendPieces1MB, kAppendPieces)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, AppendPieces1MB, kAppendPieces)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, GrowArrayByOne100000, kGrowArray)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, GrowArrayByOne100000, kGrowArray)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, SplitJoin100000Words, kSplitJoin)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, SplitJoin100000Words, kSplitJoin)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

namespace {

// Runs the script until it is interrupted; the time from the hook's first true to the stop.
void interruptLatency(benchmark::State &state, const char *pascal)
{
    using Clock = std::chrono::steady_clock;
    ScriptEngine engine;
    // This flag is shared by the asker thread and the hook. The hook reads it on the script
    // thread, so it has to be atomic.
    std::atomic<bool> stop{false};
    engine.setStepLimit(0);
    engine.setInterruptHook([&stop] { return stop.load(); });
    if (!engine.compile(QString::fromLatin1(pascal))) {
        state.SkipWithError("script failed to compile");
        return;
    }
    for (auto _ : state) {
        // Each iteration starts a thread that sleeps 50 ms, records the time and then raises the
        // flag. For example, if the flag is raised at 50.0 ms and runMain returns at 50.4 ms, the
        // iteration records 0.4 ms.
        stop = false;
        Clock::time_point asked;
        std::thread asker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            asked = Clock::now();
            stop = true;
        });
        // The main block of every interrupt script loops forever, so runMain can only come back
        // through an error.
        const RunResult<void> finished = engine.runMain();
        const Clock::time_point stopped = Clock::now();
        // The join must come before reading asked, because the asker thread wrote it.
        asker.join();
        // A clean finish, or an error other than the interrupt, means the elapsed time is not a
        // stop latency.
        if (finished || finished.error() != QStringLiteral("Script interrupted")) {
            state.SkipWithError("script was not interrupted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(stopped - asked).count());
    }
}

} // namespace

// The loop body is empty, so the hook is the only thing running besides the loop test.
BENCHMARK_CAPTURE(interruptLatency, TightLoop, "begin while True do ; end.")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Each statement upper-cases a string of 8,000,000 characters. The measured latency therefore
// shows whether a stop has to wait for a whole long statement to finish.
BENCHMARK_CAPTURE(interruptLatency, SlowStatements,
                  "var s, t: string; begin s := StringOfChar('x', 8000000); while True do t := "
                  "UpperCase(s); end.")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Each turn resizes the array to 4,000,000 strings. The interrupt therefore lands while a long
// resize is running.
BENCHMARK_CAPTURE(interruptLatency, LongSetLength,
                  "var a: array of string; begin while True do begin SetLength(a, 0); SetLength(a, "
                  "4000000); end; end.")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
