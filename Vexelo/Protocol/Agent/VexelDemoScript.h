#pragma once

// An agent's plan for a recorded demo: a title, what it shows, the beats it performs with an
// estimate each and where it means to export. Stored as "demo.script.json" in the package;
// the beat ids are what the agent quotes when it marks beats while recording.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"

namespace vexelo {

inline constexpr std::string_view demoScriptFileName = "demo.script.json";

struct VexelDemoScript {
    // Refuses members it does not know, where the other records ignore them: a misspelt
    // member here would silently change what the demo opens.
    struct Target {
        // A member name of any spelling, to list what an object holds.
        struct AnyCodingKey {
            std::string stringValue;
            std::optional<std::int64_t> intValue;

            static AnyCodingKey named(std::string name) { return {std::move(name), std::nullopt}; }
            static AnyCodingKey indexed(std::int64_t index) {
                return {std::to_string(index), index};
            }
            bool operator==(const AnyCodingKey&) const = default;
        };

        std::string appBundleID;
        std::string url;
        std::optional<std::string> preset;

        bool operator==(const Target&) const = default;
        template <class Visit>
        static void codingFields(Visit&& visit);
        static Target fromJSON(const JSONReader& r);
        JSON toJSON() const;
        void writeJSON(JSONTextWriter& w) const;
        void hashInto(Hasher& h) const;
    };

    struct Beat {
        std::string id;
        std::string label;
        std::string instruction;
        std::optional<std::string> expectedState;
        double estimatedDurationSeconds = 0;
        std::optional<bool> chapter;
        std::optional<std::string> zoom;

        bool operator==(const Beat&) const = default;
        template <class Visit>
        static void codingFields(Visit&& visit);
        static Beat fromJSON(const JSONReader& r);
        JSON toJSON() const;
        void writeJSON(JSONTextWriter& w) const;
        void hashInto(Hasher& h) const;
    };

    struct Export {
        std::string outputPath;
        std::optional<bool> overwrite;

        bool operator==(const Export&) const = default;
        template <class Visit>
        static void codingFields(Visit&& visit);
        static Export fromJSON(const JSONReader& r);
        JSON toJSON() const;
        void writeJSON(JSONTextWriter& w) const;
        void hashInto(Hasher& h) const;
    };

    std::int64_t schemaVersion = 0;
    std::string title;
    Target target;
    std::vector<Beat> beats;
    std::optional<Export> exportPlan;

    bool operator==(const VexelDemoScript&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelDemoScript fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

struct VexelDemoScriptResult {
    VexelProjectSummary summary;
    std::string scriptPath;
    std::int64_t beatCount = 0;

    bool operator==(const VexelDemoScriptResult&) const = default;
    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelDemoScriptResult fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
