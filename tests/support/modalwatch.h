// SPDX-License-Identifier: GPL-3.0-or-later
// Widget test programs (mq_test_widgetsapp) watch the modal window on top: one left open
// unanswered for longer than the limit (60 s, or MQ_TEST_MODAL_LIMIT_MS) fails the running test
// with the window's title, texts and buttons, and is closed as Cancel would close it. Test code.
#pragma once

namespace Mq::Testing {

// For the watch's own test: the limit from now on, in milliseconds.
void SetModalWaitLimit(int ms);

} // namespace Mq::Testing
