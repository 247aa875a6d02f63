// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace Mq::Core {

// An index outside the document: "Function TMemManager.<Op> generated an exception at index <i>".
// Nothing was changed when it is thrown.
class ERangeError final : public std::out_of_range
{
public:
    ERangeError(const char *operation, int index)
        : std::out_of_range(std::string("Function TMemManager.") + operation +
                            " generated an exception at index " + std::to_string(index))
    {}
};

} // namespace Mq::Core
