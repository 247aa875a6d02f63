// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one settings write and one read on a file hive that holds about a hundred values, as the
// preferences dialog does when it saves each setting on its own.
#include <platform/registry/hive.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Mq::Platform::Registry;

namespace {

void fill(Hive &hive)
{
    for (int i = 0; i < 100; ++i)
        (void)hive.setValue(Root::LocalMachine, "SOFTWARE\\Marrowquill",
                            QString("Setting%1").arg(i), Value::string(QString("value %1").arg(i)));
}

void BM_WriteOneSetting(benchmark::State &state)
{
    QTemporaryDir dir;
    Hive hive(dir.path());
    fill(hive);
    uint32_t n = 0;
    for (auto _ : state)
        (void)hive.setValue(Root::LocalMachine, "SOFTWARE\\Marrowquill", "WinWidth",
                            Value::dword(++n));
}
BENCHMARK(BM_WriteOneSetting);

void BM_ReadOneSetting(benchmark::State &state)
{
    QTemporaryDir dir;
    Hive hive(dir.path());
    fill(hive);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            hive.value(Root::LocalMachine, "software\\marrowquill", "setting50"));
}
BENCHMARK(BM_ReadOneSetting);

} // namespace
