#pragma once

namespace kinloom::cli {

// The tool's exit status: 0 done, 1 a database or file error, 2 a usage error. A stop signal ends
// it with the signal's own status (StopSignals::exitStatus).
enum ExitStatus { Success = 0, Failure = 1, UsageFailure = 2 };

} // namespace kinloom::cli
