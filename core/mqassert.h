// SPDX-License-Identifier: GPL-3.0-or-later
// A broken precondition: MQ_ASSERT(cond, action) logs the condition with its file and line and
// then runs action, the caller's safe way out (return, break, continue, a default value). It is
// checked in every build: the program goes on, and the log says where it went wrong.
//
//     MQ_ASSERT(index >= 0 && index < count(), return QString());
#pragma once

#include "logging.h"

namespace Mq::Core {

// Writes "Assertion failed: <condition> at <file>:<line>" to the log.
void LogAssertFailure(const char *condition, const char *file, int line);

} // namespace Mq::Core

// One statement (an if with its own else), so it may stand alone under an if; the action may be
// break or continue of the caller's loop.
#define MQ_ASSERT(cond, action)                                                                    \
    if (!(cond)) [[unlikely]] {                                                                    \
        ::Mq::Core::LogAssertFailure(#cond, __FILE__, __LINE__);                                   \
        action;                                                                                    \
    } else                                                                                         \
        static_cast<void>(0)
