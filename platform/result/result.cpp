// SPDX-License-Identifier: GPL-3.0-or-later
#include "result.h"

namespace Mq::Platform {

Result<void> Success()
{
    return {};
}

} // namespace Mq::Platform
