// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of a call that can fail across a layer, under the core's names: the platform
// layer's type itself (platform/result/result.h), so a platform call's result passes up as it is.
#pragma once

#include <platform/result/result.h>

namespace Mq::Core {

using Error = Platform::Error;
template <typename T, typename E = Error> using Result = Platform::Result<T, E>;
using Platform::Success;

} // namespace Mq::Core
