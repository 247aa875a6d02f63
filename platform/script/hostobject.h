// SPDX-License-Identifier: GPL-3.0-or-later
// Base of every host object a script can hold. Scripts never see raw pointers: they hold a
// checked handle (nil, freed, host-owned) that shares ownership of the object.
#pragma once

#include <memory>

namespace Mq::Platform::Script {

class HostObject
{
public:
    virtual ~HostObject() = default;
};

} // namespace Mq::Platform::Script
