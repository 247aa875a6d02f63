// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/memory/startheap.h>

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Mq::Platform::Memory;

namespace {

struct Area
{
    std::uintptr_t begin = 0, end = 0;
    QByteArray name, flags;
};

// The process's mappings with their "VmFlags" line, from /proc/self/smaps.
QList<Area> areas()
{
    QList<Area> list;
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmFlags:") && !list.isEmpty()) {
            list.last().flags = line.mid(8).trimmed();
            continue;
        }
        // A mapping's line: "begin-end perms offset device inode [name]"; others are "Key: ...".
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.first().split('-');
        if (range.size() != 2)
            continue;
        bool ok = false, ok2 = false;
        Area area;
        area.begin = range.first().toULongLong(&ok, 16);
        area.end = range.last().toULongLong(&ok2, 16);
        if (!ok || !ok2)
            continue;
        area.name = fields.value(5);
        list << area;
    }
    return list;
}

bool hugePagesBuiltIn()
{
    return QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
}

} // namespace

// One test: the allocator's settings hold for the whole process, so a second preparation in the
// same process would test nothing new.
TEST(StartHeap, ReservesHugePageHeapAndKeepsLargeBlocksInIt)
{
    if (!hugePagesBuiltIn())
        GTEST_SKIP() << "the kernel has no transparent huge pages";
    if (Mq::Platform::Memory::SanitizerAllocator)
        GTEST_SKIP() << "built with a sanitizer, whose allocator has no heap to prepare";
    const StartHeap heap = PrepareStartHeap();
    // The next block from the heap's free end is in huge pages, not in the small pages below.
    void *volatile next = std::malloc(std::size_t(100) << 10);
    ASSERT_TRUE(heap.largeBlocksInHeap);
    ASSERT_NE(heap.hugeBegin, nullptr);
    // Most of the reserve, in whole huge pages.
    EXPECT_GE(heap.hugeBytes, std::size_t(24) << 20);
    const auto begin = reinterpret_cast<std::uintptr_t>(heap.hugeBegin);
    EXPECT_EQ(begin % (std::uintptr_t(2) << 20), 0u);
    EXPECT_EQ(heap.hugeBytes % (std::size_t(2) << 20), 0u);
    const auto nextAt = reinterpret_cast<std::uintptr_t>(next);
    EXPECT_GE(nextAt, begin);
    EXPECT_LT(nextAt, begin + heap.hugeBytes);
    std::free(next);

    // The kernel has the range marked for huge pages ("hg"), and it is the heap's.
    bool marked = false;
    for (const Area &area : areas()) {
        if (area.begin <= begin && begin + heap.hugeBytes <= area.end) {
            EXPECT_EQ(area.name, QByteArray("[heap]"));
            marked = area.flags.split(' ').contains("hg");
        }
    }
    EXPECT_TRUE(marked) << "no heap area marked for huge pages";

    // The reserve stays after it was freed, and blocks up to the large-block limit come from it,
    // not from mappings of their own.
    const auto breakNow = reinterpret_cast<std::uintptr_t>(sbrk(0));
    EXPECT_GE(breakNow, begin + heap.hugeBytes);
    for (const std::size_t size : {std::size_t(200) << 10, std::size_t(8) << 20}) {
        void *volatile block = std::malloc(size);
        ASSERT_NE(block, nullptr);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        std::memset(block, 1, size);
        // The marking may have split the heap into areas: its first and last byte are in one.
        QByteArray first, last;
        for (const Area &area : areas()) {
            if (area.begin <= at && at < area.end)
                first = area.name;
            if (area.begin < at + size && at + size <= area.end)
                last = area.name;
        }
        EXPECT_EQ(first, QByteArray("[heap]")) << size;
        EXPECT_EQ(last, QByteArray("[heap]")) << size;
        std::free(block);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sbrk(0)), breakNow);
}
