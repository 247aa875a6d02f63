// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include <gtest/gtest.h>
