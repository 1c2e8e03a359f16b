// The browser-telemetry extension's native messaging host. Browsers start it with the caller's
// origin as its argument and talk to it in length-prefixed JSON on standard input and output;
// it answers each message with its echo and ends when the input ends.

#include <signal.h>
#include <unistd.h>

#include "Vexelo/NativeHost/NativeMessaging.h"

int main() {
    // A browser that closed the pipe ends the host through a failed write, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    return vexelo::runNativeMessagingHost(STDIN_FILENO, STDOUT_FILENO);
}
