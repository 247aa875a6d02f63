// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for a running editor: holds the instance lock at the path given, says "held" on its
// output, and keeps the lock until its input closes.
#include <platform/instance/instancelock.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const auto lock =
        Mq::Platform::Instance::EditorInstanceLock::acquire(QString::fromLocal8Bit(argv[1]));
    if (!lock)
        return 1;
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
