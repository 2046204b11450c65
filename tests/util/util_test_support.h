// Shared helpers of the utility library's tests: commands, boxes, scratch folders and files all come
// from the test support.
#pragma once

#include "platform/file.h"  // Exists
#include "tests/support/box_recorder.h"
#include "tests/support/commands.h"
#include "tests/support/temp_folder.h"
