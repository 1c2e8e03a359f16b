/*
 * Holds the fixed background catalogue and the lookups by id. Each list is a function-local
 * static, built on the first call and returned by const reference from then on. The procedural
 * presets are the source for two other lists: palettes() copies their colours and the wallpaper
 * table copies them whole. proceduralPresets() in turn filters that table. These calls run in one
 * direction only, which matters because a static whose initialiser came back to itself would be
 * undefined behaviour.
 */
#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {

namespace {

// Every catalogue colour is opaque.
TimelineRGBAColor rgb(double r, double g, double b) {
    return {r, g, b, 1.0};
}

TimelineProceduralWallpaperPreset procedural(std::string id, std::string label,
                                             TimelineProceduralWallpaperStyle style, double seed,
                                             std::vector<TimelineRGBAColor> colors) {
    // The struct declares colors before seed, while this function takes the seed first, so the
    // brace list follows the struct's order and not the parameters'. The strings and the vector
    // arrive by value and are moved on without another copy.
    return {std::move(id), std::move(label), style, std::move(colors), seed};
}

}  // namespace

// Covers the same five members that the defaulted operator== compares. A new member joins the
// comparison by itself but has to be added here by hand.
void TimelineProceduralWallpaperPreset::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(label);
    h.combine(style);
    h.combine(colors);
    h.combine(seed);
}

const std::vector<TimelineProceduralWallpaperPreset>& TimelineProceduralWallpaperPreset::all() {
    using S = TimelineProceduralWallpaperStyle;
    // The order is significant: palettes() and the wallpaper table both repeat it. The first six
    // entries use each style once and the next six go through the styles in the same sequence. Ids
    // and labels are independent, as "minimal-iridescent" with the label "Crimson Mesh" shows.
    // Projects refer to the id, so a label can change freely while a changed id would no longer be
    // found.
    static const std::vector<TimelineProceduralWallpaperPreset> presets = {
        procedural("minimal-iridescent", "Crimson Mesh", S::softMeshField, 11,
                   {rgb(0.16, 0.03, 0.12), rgb(0.86, 0.13, 0.3), rgb(1.0, 0.46, 0.34),
                    rgb(1.0, 0.82, 0.66)}),
        procedural("minimal-coral-blobs", "Coral Blobs", S::organicBlobs, 23,
                   {rgb(0.99, 0.4, 0.28), rgb(1.0, 0.64, 0.32), rgb(1.0, 0.86, 0.56),
                    rgb(1.0, 0.52, 0.62)}),
        procedural("minimal-amber-waves", "Amber Waves", S::wavyBands, 37,
                   {rgb(0.22, 0.1, 0.02), rgb(0.8, 0.4, 0.08), rgb(1.0, 0.78, 0.24),
                    rgb(1.0, 0.93, 0.68)}),
        procedural("minimal-jade-ripple", "Jade Ripple", S::liquidRipple, 41,
                   {rgb(0.01, 0.2, 0.18), rgb(0.1, 0.78, 0.58), rgb(0.16, 0.84, 0.88),
                    rgb(0.86, 1.0, 0.96)}),
        procedural("minimal-emerald-folds", "Emerald Folds", S::foldedPlanes, 53,
                   {rgb(0.02, 0.16, 0.12), rgb(0.06, 0.42, 0.32), rgb(0.2, 0.82, 0.56),
                    rgb(0.78, 1.0, 0.88)}),
        procedural("minimal-teal-rounded", "Teal Shapes", S::roundedShapes, 71,
                   {rgb(0.02, 0.18, 0.22), rgb(0.05, 0.4, 0.46), rgb(0.2, 0.84, 0.8),
                    rgb(0.74, 1.0, 0.94)}),
        procedural("minimal-sky-mesh", "Sky Mesh", S::softMeshField, 83,
                   {rgb(0.02, 0.16, 0.3), rgb(0.1, 0.54, 0.8), rgb(0.26, 0.86, 0.94),
                    rgb(0.82, 0.98, 1.0)}),
        procedural("minimal-azure-blobs", "Azure Blobs", S::organicBlobs, 97,
                   {rgb(0.06, 0.2, 0.55), rgb(0.16, 0.44, 0.94), rgb(0.5, 0.78, 1.0),
                    rgb(0.7, 0.62, 1.0)}),
        procedural("minimal-indigo-waves", "Indigo Waves", S::wavyBands, 109,
                   {rgb(0.05, 0.05, 0.22), rgb(0.18, 0.18, 0.64), rgb(0.44, 0.4, 0.98),
                    rgb(0.68, 0.78, 1.0)}),
        procedural("minimal-violet-ripple", "Violet Ripple", S::liquidRipple, 113,
                   {rgb(0.12, 0.05, 0.3), rgb(0.58, 0.34, 0.98), rgb(1.0, 0.42, 0.8),
                    rgb(1.0, 0.94, 0.98)}),
        procedural("minimal-magenta-folds", "Magenta Folds", S::foldedPlanes, 131,
                   {rgb(0.16, 0.03, 0.2), rgb(0.44, 0.1, 0.52), rgb(0.94, 0.3, 0.88),
                    rgb(1.0, 0.8, 0.96)}),
        procedural("minimal-rose-rounded", "Rose Shapes", S::roundedShapes, 149,
                   {rgb(0.22, 0.04, 0.14), rgb(0.54, 0.1, 0.3), rgb(1.0, 0.42, 0.56),
                    rgb(1.0, 0.8, 0.78)}),
    };
    return presets;
}

const std::vector<std::vector<TimelineRGBAColor>>& TimelineProceduralWallpaperPreset::palettes() {
    static const std::vector<std::vector<TimelineRGBAColor>> list = [] {
        std::vector<std::vector<TimelineRGBAColor>> result;
        // Twelve presets plus the eight extra palettes. This only reserves capacity, so a
        // different total would still work, at the price of a reallocation.
        result.reserve(20);
        // Keeps palette index and preset index equal for 0 to 11; the extra palettes take 12 to
        // 19.
        for (const auto& preset : all()) result.push_back(preset.colors);
        // Eight palettes of four colours with three channels each. The bounds are fixed, so a
        // ninth palette does not compile, but a row with a colour left out does, and the gap is
        // filled with zeros, which is black.
        const double extra[8][4][3] = {
            {{0.08, 0.10, 0.17}, {0.18, 0.30, 0.42}, {0.45, 0.80, 0.78}, {0.95, 0.86, 0.66}},
            {{0.13, 0.08, 0.18}, {0.42, 0.22, 0.55}, {0.92, 0.42, 0.58}, {1.00, 0.72, 0.46}},
            {{0.91, 0.90, 0.82}, {0.68, 0.78, 0.86}, {0.52, 0.58, 0.78}, {0.96, 0.68, 0.62}},
            {{0.04, 0.06, 0.09}, {0.12, 0.18, 0.26}, {0.36, 0.74, 0.68}, {0.90, 0.94, 0.78}},
            {{0.18, 0.08, 0.12}, {0.52, 0.18, 0.18}, {0.86, 0.34, 0.24}, {1.00, 0.78, 0.50}},
            {{0.10, 0.10, 0.22}, {0.28, 0.24, 0.54}, {0.58, 0.40, 0.90}, {0.92, 0.72, 1.00}},
            {{0.84, 0.92, 0.88}, {0.48, 0.70, 0.64}, {0.18, 0.36, 0.38}, {0.96, 0.72, 0.50}},
            {{0.96, 0.92, 0.84}, {0.94, 0.62, 0.50}, {0.64, 0.30, 0.36}, {0.24, 0.18, 0.28}},
        };
        for (const auto& palette : extra) {
            std::vector<TimelineRGBAColor> colors;
            // The triples carry no alpha; rgb() supplies 1.0, so these match the opaque preset
            // colours.
            for (const auto& c : palette) colors.push_back(rgb(c[0], c[1], c[2]));
            result.push_back(std::move(colors));
        }
        return result;
    }();
    return list;
}

// The two optionals are hashed along with id and category, matching the members that the defaulted
// equality compares.
void TimelineWallpaperImagePreset::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(assetName);
    h.combine(category);
    h.combine(proceduralPreset);
}

const std::vector<TimelineWallpaperImagePreset>& TimelineWallpaperImagePreset::all() {
    static const std::vector<TimelineWallpaperImagePreset> table = [] {
        using C = TimelineWallpaperCategory;
        std::vector<TimelineWallpaperImagePreset> t;
        t.reserve(30);
        // An entry takes over its preset's id and holds its own copy of the preset, so one id
        // finds both the wallpaper and the values to draw it with.
        for (const auto& p : TimelineProceduralWallpaperPreset::all())
            t.push_back({p.id, std::nullopt, C::minimal, p});
        // Pictures named "minimal-…" are textures; only the procedural ones are minimal.
        const struct {
            // Plain pointers suffice here because string literals live as long as the program; the
            // table entries below own their text as std::string.
            const char* id;
            const char* assetName;
            C category;
        } pictures[] = {
            {"nature-forest-fog", "wallpaper-nature-forest-fog", C::nature},
            {"nature-forest-plane", "wallpaper-nature-forest-plane", C::nature},
            {"nature-snow-aerial", "wallpaper-nature-snow-aerial", C::nature},
            {"nature-leaves", "wallpaper-nature-leaves", C::nature},
            {"nature-moss-floor", "wallpaper-nature-moss-floor", C::nature},
            {"nature-blossoms", "wallpaper-nature-blossoms", C::nature},
            {"minimal-stone-pale", "wallpaper-minimal-stone-pale", C::textures},
            {"minimal-stone-rust", "wallpaper-minimal-stone-rust", C::textures},
            {"minimal-stone-coal", "wallpaper-minimal-stone-coal", C::textures},
            {"minimal-concrete", "wallpaper-minimal-concrete", C::textures},
            {"minimal-canvas", "wallpaper-minimal-canvas", C::textures},
            {"minimal-knit-teal", "wallpaper-minimal-knit-teal", C::textures},
            {"abstract-blush", "wallpaper-abstract-blush", C::abstract},
            {"abstract-ember", "wallpaper-abstract-ember", C::abstract},
            {"abstract-flux", "wallpaper-abstract-flux", C::abstract},
            {"abstract-marble", "wallpaper-abstract-marble", C::abstract},
            {"abstract-aurora", "wallpaper-abstract-aurora", C::abstract},
            {"abstract-ripple", "wallpaper-abstract-ripple", C::abstract},
        };
        // Pictures get an asset name and no preset, the reverse of the procedural entries above,
        // so each entry has exactly one of the two optionals set. The 18 pictures follow the 12
        // procedural entries and bring the table to 30.
        for (const auto& p : pictures) t.push_back({p.id, p.assetName, p.category, std::nullopt});
        return t;
    }();
    return table;
}

std::optional<TimelineWallpaperImagePreset> TimelineWallpaperImagePreset::preset(
    std::string_view id) {
    // A linear scan over 30 entries that returns a copy, so the caller's result does not point
    // into the table. "minimal-canvas" finds a picture in the textures category: the prefix of an
    // id does not decide its category.
    for (const auto& entry : all())
        if (entry.id == id) return entry;
    return std::nullopt;
}

// Copies the matching entries out of all() once, and so builds that table too if nothing has asked
// for it yet.
const std::vector<TimelineWallpaperImagePreset>& TimelineWallpaperImagePreset::proceduralPresets() {
    static const std::vector<TimelineWallpaperImagePreset> entries = [] {
        std::vector<TimelineWallpaperImagePreset> result;
        // Selects by the presence of a preset, not by id, so "minimal-concrete" and the other
        // textures with that prefix stay out.
        for (const auto& entry : all())
            if (entry.proceduralPreset) result.push_back(entry);
        return result;
    }();
    return entries;
}

void TimelineBackgroundGradientPreset::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(start);
    h.combine(end);
}

const std::vector<TimelineBackgroundGradientPreset>& TimelineBackgroundGradientPreset::all() {
    static const std::vector<TimelineBackgroundGradientPreset> presets = {
        {"violet-dawn", rgb(0.247, 0.216, 0.788), rgb(0.549, 0.529, 0.875)},
        {"midnight", rgb(0.067, 0.086, 0.149), rgb(0.118, 0.157, 0.278)},
        {"sunset", rgb(0.965, 0.42, 0.333), rgb(0.972, 0.718, 0.298)},
        {"teal", rgb(0.173, 0.678, 0.647), rgb(0.247, 0.451, 0.867)},
        {"rose", rgb(0.812, 0.322, 0.471), rgb(0.961, 0.533, 0.396)},
        {"mono", rgb(0.13, 0.13, 0.14), rgb(0.29, 0.29, 0.31)},
    };
    return presets;
}

// The ids are lower-case ASCII letters and hyphens, which no other Unicode text is canonically
// equivalent to, so comparing the bytes is comparing the strings.
std::optional<TimelineBackgroundGradientPreset> TimelineBackgroundGradientPreset::preset(
    std::string_view id) {
    // "midnight" is found, while "Midnight" or an empty id runs through the six entries and ends
    // in nullopt.
    for (const auto& entry : all())
        if (entry.id == id) return entry;
    return std::nullopt;
}

}  // namespace vexelo
