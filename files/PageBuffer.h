#pragma once

// PageBuffer is support/PageBuffer.h's. This header only forwards to it for
// the includes not yet pointed there (search/frmMain.h); it goes with the last
// of them.
#include "support/PageBuffer.h"
