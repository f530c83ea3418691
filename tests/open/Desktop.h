#pragma once

#include "support/DesktopEnvironment.h"

// The one private desktop of this test program (see Desktop.cpp for its programs).
const DesktopEnvironment& Desktop();
