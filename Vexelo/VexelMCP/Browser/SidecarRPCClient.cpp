/*
 * Exchanges newline-ended JSON messages with a child process and wakes the thread that waits for
 * each answer. A caller registers a cell under a fresh id, writes its request and sleeps on the
 * cell; the reader thread splits the child's output into lines and resolves the cell with the
 * matching id. m_lock guards the pending map, the line buffer, the id counter and m_stopped, while
 * each cell has a lock of its own. Once m_stopped is set, by stop or by a failure the reader
 * meets, new calls are refused. The reader thread is also where the child is reaped.
 */
#include "Vexelo/VexelMCP/Browser/SidecarRPCClient.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Vexelo/VexelMCP/Browser/ChildProcess.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

namespace vexelo {

// The first outcome wins: done turns a later resolve into a no-op, so an answer is not overwritten
// by a shutdown message.
void SidecarRPCClient::Cell::resolve(std::optional<JSONValue> v, std::optional<std::string> e) {
    {
        std::lock_guard guard(lock);
        if (done) return;
        value = std::move(v);
        error = std::move(e);
        done = true;
    }
    resolved.notify_all();
}

std::unique_ptr<SidecarRPCClient> SidecarRPCClient::start(
    const std::string& executable, const std::vector<std::string>& arguments) {
    // The new client takes over the pid and both descriptors; its destructor and stop close them.
    const ChildProcess child = startChildProcess(executable, arguments, ChildStreams::pipes);
    return std::unique_ptr<SidecarRPCClient>(
        new SidecarRPCClient(child.pid, child.input, child.output));
}

SidecarRPCClient::SidecarRPCClient(pid_t pid, int input, int output)
    : m_pid(pid), m_input(input), m_output(output) {
    // Started in the body, when every member is built, because read uses the descriptor, lock and
    // buffer at once.
    m_reader = std::thread([this] { read(); });
}

SidecarRPCClient::~SidecarRPCClient() {
    stop();
    // stop returns early when the reader has already marked the channel stopped, which leaves the
    // input open here; when stop closed it itself, the value is -1.
    if (m_input >= 0) ::close(m_input);
    // The sidecar's end of its output closes when it exits; make sure it does.
    if (!m_exited) ::kill(m_pid, SIGKILL);
    // The reader still uses m_output, so the join has to come before that descriptor is closed.
    m_reader.join();
    ::close(m_output);
}

bool SidecarRPCClient::isUsable() {
    std::lock_guard guard(m_lock);
    return !m_stopped && !m_exited;
}

JSONValue SidecarRPCClient::call(const std::string& method, const JSONValue& params,
                                 double timeoutSeconds) {
    auto cell = std::make_shared<Cell>();
    std::string id;
    {
        std::lock_guard guard(m_lock);
        if (m_stopped || m_exited) throw MCPRuntimeError("Vexel browser sidecar is not running.");
        id = std::to_string(m_nextID++);
        // Registered before the request is sent, so that even an immediate answer finds its cell.
        m_pending[id] = cell;
    }
    std::string line;
    std::string failure;
    // A number that is not finite makes compactText throw; catching it here lets the registered
    // entry be removed below.
    try {
        line =
            JSONValue(JSONValue::Object{
                          {"id", JSONValue(id)}, {"method", JSONValue(method)}, {"params", params}})
                .compactText() +
            "\n";
    } catch (const std::exception& error) {
        failure = error.what();
    }
    for (std::size_t done = 0; failure.empty() && done < line.size();) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // this process. A short send is continued from done.
        const ssize_t n = ::send(m_input, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            failure = std::strerror(errno);
        else
            done += static_cast<std::size_t>(n);
    }
    if (!failure.empty()) {
        std::lock_guard guard(m_lock);
        m_pending.erase(id);
        throw MCPRuntimeError("Could not send '" + method +
                              "' to the Vexel browser sidecar: " + failure);
    }

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    std::unique_lock guard(cell->lock);
    // The predicate covers an answer that came before the wait began. After a time-out the entry
    // stays pending, and a late answer removes it and resolves a cell nobody reads.
    if (!cell->resolved.wait_until(guard, deadline, [&] { return cell->done; }))
        throw MCPRuntimeError("Timed out waiting for browser sidecar method '" + method + "'.");
    if (cell->error) throw MCPRuntimeError(*cell->error);
    return cell->value ? *cell->value : JSONValue();
}

void SidecarRPCClient::read() {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of output and a read error are handled alike: both end the channel.
        if (n <= 0) break;
        consume(buffer, static_cast<std::size_t>(n));
    }
    // The output closes when the sidecar exits: report its status when that is what happened.
    int status = 0;
    pid_t reaped = 0;
    // The output can close slightly before the child can be reaped, so this polls up to 20 times,
    // 10 ms apart, about 200 ms in all.
    for (int attempt = 0; attempt < 20 && reaped == 0; ++attempt) {
        reaped = ::waitpid(m_pid, &status, WNOHANG);
        if (reaped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (reaped == m_pid) {
        // Set once the pid is reaped, since the system may then reuse it; stop and the destructor
        // check this flag before sending a signal.
        m_exited = true;
        // Death by a signal is reported shell style: signal 9 gives 137.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        failAll("Vexel browser sidecar exited with status " + std::to_string(code) + ".");
        return;
    }
    failAll("Vexel browser sidecar closed its output stream.");
    // Callers have been released already, so this may block until the child ends; the destructor's
    // SIGKILL bounds the wait.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_exited = true;
}

void SidecarRPCClient::consume(const char* bytes, std::size_t size) {
    std::vector<std::string> lines;
    {
        std::lock_guard guard(m_lock);
        m_buffer.append(bytes, size);
        std::size_t start = 0;
        // A read may end in the middle of a line. With "A\nB" in the buffer, "A" is taken and "B"
        // stays until its newline arrives.
        for (std::size_t end; (end = m_buffer.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(m_buffer.substr(start, end - start));
        m_buffer.erase(0, start);
    }
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string id;
        std::optional<JSONValue> result;
        std::optional<std::string> error;
        try {
            const JSONValue answer = JSONValue::parse(line);
            const JSONValue* idValue = answer.member("id");
            // Ids are sent as strings, so an answer with a numeric id counts as malformed.
            if (!idValue || !idValue->asString()) throw JSONReadError("no id");
            id = *idValue->asString();
            if (const JSONValue* failure = answer.member("error")) {
                const JSONValue* code = failure->member("code");
                const JSONValue* message = failure->member("message");
                if (!code || !code->asString() || !message || !message->asString())
                    throw JSONReadError("bad error");
                error =
                    "Browser action failed [" + *code->asString() + "]: " + *message->asString();
            } else {
                const JSONValue* value = answer.member("result");
                result = value ? *value : JSONValue();
            }
        } catch (const JSONReadError&) {
            // A bad line cannot be tied to one call, so every waiting call fails and the client
            // becomes unusable.
            failAll("Vexel browser sidecar returned malformed JSON.");
            continue;
        }
        std::shared_ptr<Cell> cell;
        {
            std::lock_guard guard(m_lock);
            const auto found = m_pending.find(id);
            // An id that is no longer pending, such as a repeated answer, is ignored.
            if (found == m_pending.end()) continue;
            cell = found->second;
            m_pending.erase(found);
        }
        cell->resolve(std::move(result), std::move(error));
    }
}

void SidecarRPCClient::failAll(const std::string& message) {
    std::map<std::string, std::shared_ptr<Cell>> taken;
    {
        std::lock_guard guard(m_lock);
        if (m_stopped) return;
        m_stopped = true;
        // The cells are moved out under m_lock and resolved after it is released, so the two kinds
        // of lock are not held together.
        taken.swap(m_pending);
    }
    for (auto& [id, cell] : taken) cell->resolve(std::nullopt, message);
}

void SidecarRPCClient::stop() {
    {
        std::lock_guard guard(m_lock);
        if (m_stopped) return;
    }
    // The farewell has to go out before m_stopped is set, because call refuses a stopped channel.
    // It waits at most two seconds for the answer, and a failure does not hold up the shutdown.
    if (!m_exited) try {
            call("disconnect", JSONValue::emptyObject(), 2.0);
        } catch (const std::exception&) {
        }
    std::map<std::string, std::shared_ptr<Cell>> taken;
    {
        std::lock_guard guard(m_lock);
        m_stopped = true;
        taken.swap(m_pending);
    }
    ::close(m_input);
    m_input = -1;
    if (!m_exited) ::kill(m_pid, SIGTERM);
    for (auto& [id, cell] : taken)
        cell->resolve(std::nullopt, std::string("Vexel browser sidecar stopped."));
}

}  // namespace vexelo
