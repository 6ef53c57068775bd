// Commands of the machine the Windows tests run on (xdotool, xrandr, kill),
// started from inside Wine.
#ifndef BRIMEL_TESTS_WIN32_UNIX_COMMAND_H
#define BRIMEL_TESTS_WIN32_UNIX_COMMAND_H

#include <string>

namespace unix_command {

// Runs `command` with the machine's /bin/sh and waits for its end (Wine
// starts a Unix program detached: its end and status come back through a
// file). The exit status, or -1 when it could not be started or did not end
// within 20 seconds. With `output`, what it printed.
int Run(const std::string& command, std::string* output = nullptr);

// The process id of this program as the machine sees it (for `kill`).
std::string OwnPid();

}  // namespace unix_command

#endif  // BRIMEL_TESTS_WIN32_UNIX_COMMAND_H
