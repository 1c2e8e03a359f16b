#pragma once

// A display that accepts connections and never completes their setup: the X11 socket of a
// display number no server uses (its lock file taken as a server takes it, so that no Xvfb
// picks the number meanwhile), answered by a thread that holds each connection open.

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vexelo::test {

class SilentDisplay {
public:
    enum class Answer {
        // Reads the client's setup and says nothing.
        nothing,
        // Starts a successful setup reply that announces more than it ever sends.
        halfASetupReply,
        // Sends bytes that are no reply and hangs up.
        noiseThenHangUp,
    };
    // Nothing when no display number between 700 and 899 is free.
    static std::unique_ptr<SilentDisplay> start(Answer answer);
    ~SilentDisplay();
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    // ":N".
    std::string display() const { return ":" + std::to_string(m_number); }

private:
    SilentDisplay(int number, int listener, Answer answer);
    void serve();

    int m_number;
    int m_listener;
    Answer m_answer;
    int m_stop[2] = {-1, -1};
    std::vector<int> m_held;
    std::thread m_thread;
};

}  // namespace vexelo::test
