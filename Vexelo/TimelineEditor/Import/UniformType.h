#pragma once

// Content types of files, named by the identifiers the project documents store ("public.png",
// "public.mpeg-4" …) and ordered by conformance: a PNG conforms to image, an MPEG-4 movie to
// movie, every file type to data. The table holds the types the editor imports or tells apart;
// a file of any other type has none here and conforms to nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

class UniformType {
public:
    explicit UniformType(std::string identifier) : m_identifier(std::move(identifier)) {}

    const std::string& identifier() const { return m_identifier; }

    // Reflexive and transitive through the table's parents.
    bool conformsTo(const UniformType& other) const;

    bool operator==(const UniformType&) const = default;

    static UniformType data();
    static UniformType image();
    static UniformType movie();
    static UniformType video();
    static UniformType audio();
    static UniformType mpeg4Movie();
    static UniformType quickTimeMovie();
    static UniformType png();
    static UniformType jpeg();
    static UniformType gif();
    static UniformType webP();
    static UniformType svg();
    static UniformType tiff();
    static UniformType plainText();

    // The type files with this extension (any letter case, without the dot) have, provided it
    // conforms to `conformingTo`; none for an empty or unknown extension.
    static std::optional<UniformType> fromFilenameExtension(std::string_view extension,
                                                            const UniformType& conformingTo);

private:
    std::string m_identifier;
};

// The type a file's own leading bytes show (a PNG signature, an MPEG-4 "ftyp" box, an SVG root
// element …), whatever its name says; none when they show no type of the table. Throws
// std::filesystem::filesystem_error when the file cannot be read.
std::optional<UniformType> contentTypeOfFile(const std::filesystem::path& file);

// The extension of a file name as the content-type rules read it: the text after the last full
// stop of the last path component, empty when there is none (".profile" has none).
std::string filenameExtension(const std::filesystem::path& file);

}  // namespace vexelo
