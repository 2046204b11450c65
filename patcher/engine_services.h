// The delta engine's application half as the patch run's services.
#pragma once

#include "patcher/patch_run.h"

namespace patcher {

PatchServices EngineServices();

}  // namespace patcher
