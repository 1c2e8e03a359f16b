#include "Vexelo/Foundation/PackageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace vexelo {

namespace {

std::string systemError(std::string_view what, const std::filesystem::path& path) {
    return fmt::format("{} \"{}\": {}", what, path.string(), std::strerror(errno));
}

void checkFinite(const JSON& j, std::string& path) {
    switch (j.type()) {
        case JSON::value_t::number_float:
            if (!std::isfinite(j.get<double>()))
                throw EncodingError(fmt::format("Unable to encode a non-finite number at \"{}\".",
                                                path.empty() ? "." : path));
            return;
        case JSON::value_t::object:
            for (const auto& [k, v] : j.items()) {
                auto mark = path.size();
                path += path.empty() ? k : "." + k;
                checkFinite(v, path);
                path.resize(mark);
            }
            return;
        case JSON::value_t::array: {
            int i = 0;
            for (const auto& v : j) {
                auto mark = path.size();
                path += fmt::format("{}Index {}", path.empty() ? "" : ".", i++);
                checkFinite(v, path);
                path.resize(mark);
            }
            return;
        }
        default: return;
    }
}

bool allFinite(const JSON& j) {
    switch (j.type()) {
        case JSON::value_t::number_float:
            return std::isfinite(j.get<double>());
        case JSON::value_t::object:
        case JSON::value_t::array:
            for (const auto& v : j)
                if (!allFinite(v)) return false;
            return true;
        default:
            return true;
    }
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    auto folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) throw FileError(systemError("Could not create a temporary file beside", path));
    auto fail = [&](std::string_view what) {
        std::string message = systemError(what, path);
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw FileError(message);
    };
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Could not write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0) fail("Could not set the permissions of");
    if (::fsync(fd) != 0) fail("Could not flush");
    if (::close(fd) != 0) {
        std::string message = systemError("Could not close", path);
        ::unlink(tmpl.c_str());
        throw FileError(message);
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        std::string message = systemError("Could not replace", path);
        ::unlink(tmpl.c_str());
        throw FileError(message);
    }
    // The rename itself must survive a crash too.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::string readFileText(const std::filesystem::path& path) {
    // A folder opens like a file here and reads as empty text; it must fail like a bad file.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw FileError(fmt::format("Could not read \"{}\": it is a folder", path.string()));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(systemError("Could not open", path));
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) throw FileError(systemError("Could not read", path));
    return std::move(out).str();
}

std::string packageJSONText(const JSON& document) {
    // The walk that names where the number stands runs only once one is known to be there.
    if (!allFinite(document)) {
        std::string path;
        checkFinite(document, path);
    }
    return document.dump(2) + "\n";
}

void writePackageJSON(const std::filesystem::path& path, const JSON& document) {
    writeFileAtomically(path, packageJSONText(document));
}

}  // namespace vexelo
