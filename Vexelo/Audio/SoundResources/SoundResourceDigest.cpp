/*
 * Computes the SHA-256 digest of a byte span as 64 hexadecimal digits. Whole 64-byte blocks are
 * folded into an eight-word state straight from the input; what remains is copied to a small
 * buffer, padded and folded in the same way. The state is passed from block to block, so blocks
 * must be processed in order.
 */
#include "Vexelo/Audio/SoundResources/SoundResourceDigest.h"

#include <array>
#include <cstdio>

namespace vexelo {
namespace {

constexpr std::array<std::uint32_t, 64> sha256RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Needs n from 1 to 31, as a shift by 32 is undefined; the calls here use 2 to 25.
constexpr std::uint32_t rotateRight(std::uint32_t v, int n) {
    return (v >> n) | (v << (32 - n));
}

// Reads exactly 64 bytes at block and updates h in place.
void sha256Block(std::array<std::uint32_t, 8>& h, const std::uint8_t* block) {
    std::array<std::uint32_t, 64> w{};
    // Bytes are joined most significant first, whatever the host's byte order. The casts come
    // before the shifts because a promoted int could overflow when shifted by 24.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 =
            rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 =
            rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Unsigned addition wraps modulo 2^32, as the algorithm requires.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // Binds to a copy, so h still holds the previous state when the result is added to it below.
    auto [a, b, c, d, e, f, g, hh] = h;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const std::uint32_t ch = (e & f) ^ (~e & g);
        const std::uint32_t t1 = hh + s1 + ch + sha256RoundConstants[i] + w[i];
        const std::uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + maj;
        // The order matters: each variable is copied on before it is overwritten, and e needs the
        // old d.
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
}

}  // namespace

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::size_t offset = 0;
    for (; offset + 64 <= bytes.size(); offset += 64) sha256Block(h, bytes.data() + offset);
    std::array<std::uint8_t, 128> tail{};
    // From 0 to 63 bytes; empty input skips the loop above and is handled wholly by the padding.
    const std::size_t rest = bytes.size() - offset;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = bytes[offset + i];
    tail[rest] = 0x80;
    // The marker byte and the 8-byte length must fit after the rest: 55 bytes fill one block
    // exactly, while 56 need a second.
    const std::size_t tailSize = rest + 1 + 8 <= 64 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // Stores the bit length big-endian in the last 8 bytes. For 3 input bytes it is 24, so
    // tail[63] is 24 and the other seven stay zero.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t at = 0; at < tailSize; at += 64) sha256Block(h, tail.data() + at);
    std::string out;
    char digits[9];
    for (std::uint32_t word : h) {
        // Padding to eight digits keeps leading zeros, without which the digest's length would
        // vary; the ninth char holds the terminator.
        std::snprintf(digits, sizeof digits, "%08x", word);
        out += digits;
    }
    return out;
}

}  // namespace vexelo
