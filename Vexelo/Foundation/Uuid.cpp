#include "Vexelo/Foundation/Uuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace vexelo {

namespace {

// Bumped in a forked child, so it never hands out ids its parent's buffer also holds.
std::atomic<unsigned> forkGeneration{0};

void fillFromSystem(std::uint8_t* bytes, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = getrandom(bytes + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("The system's random source is unavailable.");
        }
        got += static_cast<std::size_t>(n);
    }
}

// The system's random bytes, fetched a few kilobytes at a time: one system call per id made
// fresh ids the main cost of building a project from an hour's telemetry.
struct RandomBytes {
    std::array<std::uint8_t, 4096> bytes;
    std::size_t used = bytes.size();
    unsigned generation = 0;

    void take(std::uint8_t* out, std::size_t size) {
        static std::once_flag registered;
        std::call_once(registered, [] {
            ::pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1); });
        });
        const unsigned now = forkGeneration.load();
        if (used + size > bytes.size() || generation != now) {
            fillFromSystem(bytes.data(), bytes.size());
            used = 0;
            generation = now;
        }
        std::memcpy(out, bytes.data() + used, size);
        // Bytes handed out are not kept where a later copy of this memory could show them.
        std::memset(bytes.data() + used, 0, size);
        used += size;
    }
};

}  // namespace

Uuid Uuid::random() {
    thread_local RandomBytes source;
    std::array<std::uint8_t, 16> b;
    source.take(b.data(), b.size());
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(b);
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> b{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b[byte++] = static_cast<std::uint8_t>(hi << 4 | lo);
        i += 2;
    }
    return Uuid(b);
}

void Uuid::writeText(char (&out)[textLength]) const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::size_t n = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[n++] = '-';
        out[n++] = digits[m_bytes[i] >> 4];
        out[n++] = digits[m_bytes[i] & 0x0F];
    }
}

std::string Uuid::uuidString() const {
    char text[textLength];
    writeText(text);
    return std::string(text, textLength);
}

void Uuid::hashInto(Hasher& h) const {
    std::uint64_t a, b;
    std::memcpy(&a, m_bytes.data(), 8);
    std::memcpy(&b, m_bytes.data() + 8, 8);
    h.combineWord(a);
    h.combineWord(b);
}

}  // namespace vexelo
