#pragma once

#include "CliArgs.h"

namespace cardenor::cli {

// Each command returns the process exit code: 0 on success, non-zero with a message on stderr.
int cmdDecode(CliArgs& args);
int cmdDecodeWireless(CliArgs& args);  // decode --wireless
int cmdBuildImages(CliArgs& args);
int cmdRegisterMap(CliArgs& args);
int cmdModbusRead(CliArgs& args);
int cmdScan(CliArgs& args);
int cmdListen(CliArgs& args);  // wireless reception

}  // namespace cardenor::cli
