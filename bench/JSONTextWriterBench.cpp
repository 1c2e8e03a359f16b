// Writing an hour of telemetry-like records as package text: streamed through the writer,
// against building the tree and printing it, and against a bare print of a prebuilt tree.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Foundation/JSONTextWriter.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace {

// main fills this by position, so the order of the members matters: changing the order of the four
// doubles would still compile but would put values under the wrong keys.
struct Record {
    double t, x, y, pressure;
    std::int64_t count;
    std::string kind, label;
};

// Keys in ascending byte order, as the tree sorts them.
void writeRecord(vexelo::JSONTextWriter& w, const Record& r) {
    // The comma operator makes each key call complete before its value call. These seven keys must
    // stay the same as those in tree, or the comparison in main ends the run.
    w.beginObject();
    w.key("count"), w.value(r.count);
    w.key("kind"), w.value(r.kind);
    w.key("label"), w.value(r.label);
    w.key("pressure"), w.value(r.pressure);
    w.key("t"), w.value(r.t);
    w.key("x"), w.value(r.x);
    w.key("y"), w.value(r.y);
    w.endObject();
}

// Shared by the in-memory and the chunked runs, so both write the same events. "records" comes
// before "version" for the same reason of key order.
void writeDocument(vexelo::JSONTextWriter& w, const std::vector<Record>& records) {
    w.beginObject();
    w.key("records"), w.beginArray();
    for (const Record& r : records) writeRecord(w, r);
    w.endArray();
    w.key("version"), w.value(1);
    w.endObject();
}

// A reserve of 0 lets the string grow as it fills, while the final size removes that regrowth from
// the timing. The newline is added here, after the writer is done, to match the end of the package
// text.
std::string writerText(const std::vector<Record>& records, std::size_t reserve,
                       bool checksKeyOrder = false) {
    std::string out;
    out.reserve(reserve);
    vexelo::JSONTextWriter::Options options;
    options.checksKeyOrder = checksKeyOrder;
    vexelo::JSONTextWriter w(out, options);
    writeDocument(w, records);
    out += '\n';
    return out;
}

// Both calls are needed: ftruncate leaves the file offset where it was, so without the seek the
// next run would write at the old end and leave a gap of zero bytes before its text.
void emptyFile(int fd) {
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
}

void writeAll(int fd, std::string_view text) {
    // write may take only part of the text: if 60 of 100 bytes go out, the view shrinks to the
    // last 40 and the loop goes on. A call interrupted by a signal is repeated with nothing
    // removed, and other errors abort.
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) std::abort();
        text.remove_prefix(std::size_t(n));
    }
}

vexelo::JSON tree(const std::vector<Record>& records) {
    // Made an array explicitly, so that an empty record list prints as [] and not as null. It also
    // has to be an array before get_ref can hand out the underlying vector for the reserve.
    vexelo::JSON list = vexelo::JSON::array();
    list.get_ref<vexelo::JSON::array_t&>().reserve(records.size());
    for (const Record& r : records)
        list.push_back({{"count", r.count},
                        {"kind", r.kind},
                        {"label", r.label},
                        {"pressure", r.pressure},
                        {"t", r.t},
                        {"x", r.x},
                        {"y", r.y}});
    // The list is moved, which spares a deep copy of all the records that would otherwise be
    // counted in the build time.
    return {{"records", std::move(list)}, {"version", 1}};
}

}  // namespace

int main() {
    using namespace vexelo;
    constexpr int count = 200000;
    const char* kinds[] = {"click", "scroll", "key", "move"};
    // The fixed seed gives the same numbers on each run of a build, so the text has the same size
    // and timings can be compared between runs.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Record> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.push_back(
            {i / 60.0, unit(rng), unit(rng), unit(rng), i % 97, kinds[i % 4],
             "/Users/demo/Projects/app/src/File" + std::to_string(i % 50) + ".swift"});

    const JSON prebuilt = tree(records);
    const std::string reference = packageJSONText(prebuilt);
    // Checked before anything is timed, byte for byte: a faster writer means nothing if its text
    // differs from the printed tree.
    if (writerText(records, 0) != reference) {
        std::printf("the writer's text differs from the printed tree\n");
        return 1;
    }

    // The divisor of the ratios printed below. The tree already exists here, so this is the cost
    // of printing alone with an indent of two spaces.
    double bare = bench::bestSeconds(5, [&] { bench::keep(prebuilt.dump(2)); });
    double packageText = bench::bestSeconds(5, [&] { bench::keep(packageJSONText(prebuilt)); });
    // The tree is built again within each run, so creating and freeing its nodes counts along with
    // the printing. This is the figure that streaming is compared with in the last line.
    double buildAndPrint =
        bench::bestSeconds(5, [&] { bench::keep(packageJSONText(tree(records))); });
    double streamed = bench::bestSeconds(5, [&] { bench::keep(writerText(records, 0)); });
    double streamedReserved =
        bench::bestSeconds(5, [&] { bench::keep(writerText(records, reference.size())); });
    double checked = bench::bestSeconds(5, [&] { bench::keep(writerText(records, 0, true)); });
    // Hands the finished tree to the writer as a single value, which shows the writer's cost of
    // walking a tree instead of receiving separate events.
    double embedded = bench::bestSeconds(5, [&] {
        std::string out;
        JSONTextWriter w(out);
        w.value(prebuilt);
        bench::keep(out);
    });

    // Saving to a file: the whole text then one write, or 1 MiB chunks written as they fill.
    std::FILE* file = std::tmpfile();
    // The descriptor is used directly, so stdio's own buffer takes no part in the timings.
    // tmpfile's file disappears when it is closed.
    const int fd = fileno(file);
    double wholeToFile = bench::bestSeconds(5, [&] {
        emptyFile(fd);
        writeAll(fd, writerText(records, 0));
    });
    double chunkedToFile = bench::bestSeconds(5, [&] {
        emptyFile(fd);
        std::string buffer;
        JSONTextWriter w(
            buffer, {}, [&](std::string_view chunk) { writeAll(fd, chunk); }, std::size_t(1) << 20);
        writeDocument(w, records);
        // The newline must go into the buffer before the flush, so that it leaves with the last
        // chunk. That chunk is usually below the limit of 1,048,576 bytes, and the flush is what
        // sends it to the file.
        buffer += '\n';
        w.flush();
    });
    std::fclose(file);

    std::printf("records: %d, text: %.1f MB\n", count, reference.size() / 1e6);
    std::printf("bare dump(2) of a prebuilt tree:        %8.1f ms\n", bare * 1e3);
    std::printf("package text of a prebuilt tree:        %8.1f ms  (%.2fx bare)\n",
                packageText * 1e3, packageText / bare);
    std::printf("build tree + package text (today):      %8.1f ms  (%.2fx bare)\n",
                buildAndPrint * 1e3, buildAndPrint / bare);
    std::printf("writer, streamed events:                %8.1f ms  (%.2fx bare)\n", streamed * 1e3,
                streamed / bare);
    std::printf("writer, streamed events, reserved text: %8.1f ms  (%.2fx bare)\n",
                streamedReserved * 1e3, streamedReserved / bare);
    std::printf("writer, streamed events, keys checked:  %8.1f ms  (%.2fx bare)\n", checked * 1e3,
                checked / bare);
    std::printf("writer, prebuilt tree embedded:         %8.1f ms  (%.2fx bare)\n", embedded * 1e3,
                embedded / bare);
    std::printf("writer, whole text then written to file:%8.1f ms\n", wholeToFile * 1e3);
    std::printf("writer, 1 MiB chunks written to file:   %8.1f ms\n", chunkedToFile * 1e3);
    // Old time over new time, so above 1 means that streaming wins: 300 ms against 100 ms prints
    // as 3.00x.
    std::printf("streamed vs build + print:              %8.2fx faster\n",
                buildAndPrint / streamed);
}
