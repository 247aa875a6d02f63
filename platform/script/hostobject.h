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
    // A script's Free, as opposed to the last handle going away; objects whose Free has an effect
    // of its own (emptying a shared document) act here.
    virtual void freedByScript() {}
};

} // namespace Mq::Platform::Script
