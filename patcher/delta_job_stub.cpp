// The delta job driver as the Windows stub compiles it: without exception support.
// The driver's one handler catches an output buffer that cannot be allocated. In the
// stub, operator new ends the process instead of throwing (small_runtime.cpp), so that
// handler can never run; here it becomes dead code, and the stub keeps out the
// unwinder and the exception runtime, which would add some 40 KB to every patch program.
// The standard headers come first, so the two keywords are redefined only for the driver.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "delta/engine.h"
#include "delta/format.h"
#include "platform/file.h"

#define try if (true)
#define catch(...) if (false)
#include "delta/job.cpp"
#undef catch
#undef try
