/*
 * Checks the WAV files of FloatWAVFileWriter byte by byte and by reading them back. The writer is
 * told the number of frames up front, takes them in one or more append calls and publishes the
 * file on commit. The header has the same 94 bytes in the plain and the RF64 form, so both tests
 * look at the same offsets.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../../Support/TestMedia.h"
#include "AudioTestSignals.h"
#include "Vexelo/Audio/Processing/AudioProcessorError.h"

namespace vexelo {
namespace float_wav_writer_tests {

using namespace audiotest;

std::uint64_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    // Goes from the last byte down, so E8 03 becomes 0x03E8, or 1000. The cast keeps bytes above
    // 0x7F from being sign-extended into the value; size may be at most 8.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

TEST(FloatWAVFileWriter, WritesARIFFFileThatReadsBack) {
    testmedia::TemporaryFolder folder;
    const AudioChannelSet channels = {sine(440, 0.5, 1000), sine(660, 0.25, 1000)};
    writeFloatWAV(folder / "plain.wav", channels);
    const std::string bytes = testmedia::readBytes(folder / "plain.wav");
    // 1000 frames of 2 channels at 4 bytes are 8000 bytes after the header.
    ASSERT_EQ(bytes.size(), 94u + 8000u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
    // The JUNK chunk holds the place that ds64 takes in an RF64 file, so the chunks behind it do
    // not move.
    EXPECT_EQ(bytes.substr(12, 4), "JUNK");
    EXPECT_EQ(littleEndian(bytes, 56, 2), 3u);  // IEEE float
    EXPECT_EQ(bytes.substr(74, 4), "fact");
    EXPECT_EQ(littleEndian(bytes, 82, 4), 1000u);
    EXPECT_EQ(bytes.substr(86, 4), "data");
    EXPECT_EQ(littleEndian(bytes, 90, 4), 8000u);
    EXPECT_EQ(readAll(folder / "plain.wav"), channels);
}

TEST(FloatWAVFileWriter, DataBeyondTheRIFFLimitMakesAnRF64FileThatReadsBack) {
    testmedia::TemporaryFolder folder;
    const AudioChannelSet channels = {noise(0.5, 3000), noise(0.5, 3000, 9)};
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < 3000; ++i) {
        interleaved.push_back(channels[0][i]);
        interleaved.push_back(channels[1][i]);
    }
    {
        // The last argument lowers the size limit to 1000 bytes. The 3000 frames need 24000, so
        // the RF64 form is chosen without writing gigabytes.
        FloatWAVFileWriter writer(folder / "long.wav", 2, 48000, 3000, 1000);
        EXPECT_TRUE(writer.isRF64());
        writer.append(interleaved.data(), 1000);
        // The offset counts floats: 1000 frames of 2 channels are 2000 values.
        writer.append(interleaved.data() + 2000, 2000);
        writer.commit();
    }
    const std::string bytes = testmedia::readBytes(folder / "long.wav");
    EXPECT_EQ(bytes.substr(0, 4), "RF64");
    // In RF64 the 32-bit sizes are set to all ones and the true values stand in the ds64 chunk,
    // read below as 64-bit numbers.
    EXPECT_EQ(littleEndian(bytes, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(bytes.substr(12, 4), "ds64");
    EXPECT_EQ(littleEndian(bytes, 20, 8), bytes.size() - 8);
    EXPECT_EQ(littleEndian(bytes, 28, 8), 24000u);
    EXPECT_EQ(littleEndian(bytes, 36, 8), 3000u);
    EXPECT_EQ(littleEndian(bytes, 90, 4), 0xFFFFFFFFu);
    EXPECT_EQ(readAll(folder / "long.wav"), channels);
}

TEST(FloatWAVFileWriter, AnUnfinishedFileNeverAppears) {
    testmedia::TemporaryFolder folder;
    testmedia::writeBytes(folder / "old.wav", "previous");
    {
        FloatWAVFileWriter writer(folder / "old.wav", 2, 48000, 10);
        const float frame[2] = {0.1f, 0.2f};
        writer.append(frame, 1);
        // 1 + 10 frames exceed the 10 announced. `frame` holds a single frame, so append has to
        // refuse before it reads any data.
        EXPECT_THROW(writer.append(frame, 10), AudioProcessorError);
        // One frame of ten was written, and a file whose header promises more than it holds must
        // not replace the old one.
        EXPECT_THROW(writer.commit(), AudioProcessorError);
    }
    EXPECT_EQ(testmedia::readBytes(folder / "old.wav"), "previous");
    // One entry in the folder means that the writer's destructor also removed any temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace float_wav_writer_tests
}  // namespace vexelo
