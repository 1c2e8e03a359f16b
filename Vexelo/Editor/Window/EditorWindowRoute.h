#pragma once

// The value that opens a "Project" window: the path of its package.

#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

struct EditorWindowRoute {
    std::string packagePath;

    bool operator==(const EditorWindowRoute&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static EditorWindowRoute fromJSON(const JSONReader& r);
    JSON toJSON() const;
};

}  // namespace vexelo
