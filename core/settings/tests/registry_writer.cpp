// SPDX-License-Identifier: GPL-3.0-or-later
// registry_writer <folder> <key path> <name> <text>: writes one machine-root text value.
#include <platform/registry/hive.h>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace Mq::Platform::Registry;
    if (argc != 5) {
        std::fprintf(stderr, "usage: registry_writer folder path name text\n");
        return 2;
    }
    Hive hive(QString::fromLocal8Bit(argv[1]));
    const bool ok = hive.setValue(Root::LocalMachine, QString::fromLocal8Bit(argv[2]),
                                  QString::fromLocal8Bit(argv[3]),
                                  Value::string(QString::fromLocal8Bit(argv[4])))
                        .ok();
    return ok ? 0 : 1;
}
