// Observations of one on-screen text grouped over time, and the detection of each group.

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo {

namespace {

using Observation = TimelineApiKeyAnalyzer::CredentialObservation;

void sortByTime(std::vector<Observation>& observations) {
    std::stable_sort(observations.begin(), observations.end(),
                     [](const Observation& a, const Observation& b) { return a.time < b.time; });
}

// The longest canonical text, among equals the most confident, among those the earliest.
const Observation* representativeOf(const std::vector<Observation>& observations) {
    const Observation* chosen = nullptr;
    std::size_t chosenLength = 0;
    for (const Observation& observation : observations) {
        const std::size_t length = userPerceivedCharacterCount(observation.match.canonicalText);
        if (!chosen || length > chosenLength ||
            (length == chosenLength && observation.match.confidence > chosen->match.confidence)) {
            chosen = &observation;
            chosenLength = length;
        }
    }
    return chosen;
}

double centreDistance(const Observation& a, const Observation& b) {
    const TimelineNormalizedRect& r = a.match.region;
    const TimelineNormalizedRect& s = b.match.region;
    const double dx = (r.x + r.width / 2) - (s.x + s.width / 2);
    const double dy = (r.y + r.height / 2) - (s.y + s.height / 2);
    return std::sqrt(dx * dx + dy * dy);
}

// A text as the grouping compares it: its length as a reader counts characters, and the
// characters `textSimilarity` compares (of the text lower-cased, each in its canonical
// composition), each as a code: a character of one ASCII byte that byte, any other one met
// before the code it was given then.
struct ComparedText {
    std::size_t length = 0;
    std::u32string characters;
};

using CharacterCodes = std::map<std::string, char32_t, std::less<>>;

char32_t characterCode(const std::string& character, CharacterCodes& codes) {
    if (character.size() == 1 && static_cast<unsigned char>(character.front()) < 0x80)
        return static_cast<unsigned char>(character.front());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    std::string composed = character;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString normal =
            composition->normalize(icu::UnicodeString::fromUTF8(character), status);
        if (U_SUCCESS(status)) {
            composed.clear();
            normal.toUTF8String(composed);
        }
    }
    if (composed.size() == 1 && static_cast<unsigned char>(composed.front()) < 0x80)
        return static_cast<unsigned char>(composed.front());
    return codes.try_emplace(composed, static_cast<char32_t>(0x80 + codes.size())).first->second;
}

ComparedText comparedText(const Observation& observation, CharacterCodes& codes) {
    ComparedText text;
    const std::string& canonical = observation.match.canonicalText;
    // Printable ASCII, as nearly every reading is: each byte a character, lower-cased as ICU
    // lower-cases it.
    if (std::all_of(canonical.begin(), canonical.end(),
                    [](char c) { return c > ' ' && c < 0x7f; })) {
        text.length = canonical.size();
        for (const char c : canonical)
            text.characters.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    }
    text.length = userPerceivedCharacterCount(canonical);
    for (const std::string& character : userPerceivedCharacters(lowercasedText(canonical)))
        text.characters.push_back(characterCode(character, codes));
    return text;
}

// The most `textSimilarity` can give two texts of these character counts: at least their
// difference is to be edited.
double similarityBound(std::size_t a, std::size_t b) {
    const std::size_t longer = std::max(a, b);
    const std::size_t shorter = std::min(a, b);
    if (longer == 0) return 1.0;
    return 1.0 - static_cast<double>(longer - shorter) / static_cast<double>(longer);
}

struct EditDistanceRows {
    std::vector<std::size_t> previous;
    std::vector<std::size_t> current;
};

// The edit distance of two code sequences when it is at most `most`, else more than `most`: only
// the cells within `most` of the diagonal can hold less, and once a whole row holds more, so does
// the end.
std::size_t editDistanceWithin(const std::u32string& a, const std::u32string& b, std::size_t most,
                               EditDistanceRows& rows) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    const std::size_t beyond = most + 1;
    if ((n > m ? n - m : m - n) > most) return beyond;
    std::vector<std::size_t>& previous = rows.previous;
    std::vector<std::size_t>& current = rows.current;
    previous.assign(m + 1, beyond);
    current.assign(m + 1, beyond);
    for (std::size_t j = 0; j <= std::min(m, most); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t low = i > most ? i - most : 0;
        const std::size_t high = std::min(m, i + most);
        std::size_t rowLeast = beyond;
        std::size_t j = low;
        if (low == 0) {
            current[0] = i;
            rowLeast = i;
            j = 1;
        } else {
            current[low - 1] = beyond;
        }
        for (; j <= high; ++j) {
            std::size_t cell = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cell = std::min({cell, previous[j] + 1, current[j - 1] + 1, beyond});
            current[j] = cell;
            rowLeast = std::min(rowLeast, cell);
        }
        if (rowLeast >= beyond) return beyond;
        std::swap(previous, current);
    }
    return std::min(previous[m], beyond);
}

// The most edits that leave two texts, the longer of `longer` characters, `threshold` alike.
std::size_t editsWithin(double threshold, std::size_t longer) {
    const auto similarity = [&](std::size_t distance) {
        return 1.0 - static_cast<double>(distance) / static_cast<double>(longer);
    };
    std::size_t most = static_cast<std::size_t>(
        std::max(0.0, std::floor((1.0 - threshold) * static_cast<double>(longer))) + 1);
    while (most > 0 && similarity(most) < threshold) --most;
    return most;
}

// `textSimilarity` of the two texts, computed the same way, when it reaches `threshold`; else
// none.
std::optional<double> similarityAtLeast(const ComparedText& a, const ComparedText& b,
                                        double threshold, EditDistanceRows& rows) {
    if (a.characters == b.characters) return 1.0;
    const std::size_t longer = std::max(a.characters.size(), b.characters.size());
    if (a.characters.empty() || b.characters.empty()) return std::nullopt;
    const std::size_t most = editsWithin(threshold, longer);
    const std::size_t distance = editDistanceWithin(a.characters, b.characters, most, rows);
    const double similarity = 1.0 - static_cast<double>(distance) / static_cast<double>(longer);
    if (distance > most || similarity < threshold) return std::nullopt;
    return similarity;
}

// The groups of one text (their longest readings) and ways to find those a reading may join:
// by that very text, by the length of the text, and by its runs of three characters and where
// they stand in it. A text within `k` edits of another shares, of the other's runs at every
// third character, all but `k` at a place at most `k` away; any `k + 1` of them hold one.
class GroupIndex {
public:
    explicit GroupIndex(const std::vector<ComparedText>& texts) : m_texts(texts) {}

    // Files group `g` under the text of observation `representative`, replacing what it was
    // filed under.
    void file(std::size_t g, std::size_t representative) {
        if (g >= m_representative.size()) {
            m_representative.resize(g + 1, none);
            m_version.resize(g + 1, 0);
        }
        if (m_representative[g] != none) {
            const std::u32string& old = m_texts[m_representative[g]].characters;
            eraseSorted(m_byText[old], g);
            eraseSorted(m_byLength[old.size()], g);
        }
        m_representative[g] = representative;
        const std::u32string& text = m_texts[representative].characters;
        insertSorted(m_byText[text], g);
        if (m_byLength.size() <= text.size()) m_byLength.resize(text.size() + 1);
        insertSorted(m_byLength[text.size()], g);
        // Entries of an earlier version are left in the lists and passed over.
        const std::uint32_t version = ++m_version[g];
        for (std::size_t at = 0; at + run <= text.size(); ++at)
            m_runs[runKey(text, at)].push_back(
                {static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(at), version});
    }

    // Groups filed under this very text, in the order they were made.
    const std::vector<std::size_t>* withText(const std::u32string& text) const {
        const auto found = m_byText.find(text);
        return found == m_byText.end() ? nullptr : &found->second;
    }

    // Every group filed under a text of `length` characters.
    const std::vector<std::size_t>& withLength(std::size_t length) const {
        static const std::vector<std::size_t> empty;
        return length < m_byLength.size() ? m_byLength[length] : empty;
    }
    std::size_t longestLength() const { return m_byLength.empty() ? 0 : m_byLength.size() - 1; }

    // Into `found`, a superset of the groups whose texts lie within `most` edits of `text`;
    // false (nothing found) when `text` is too short for its runs to tell.
    bool within(const std::u32string& text, std::size_t most,
                std::vector<std::size_t>& found) const {
        found.clear();
        const std::size_t pieces = text.size() / run;
        if (pieces < most + 1) return false;
        // The `most + 1` pieces found in the fewest texts.
        std::vector<std::pair<std::size_t, const std::vector<Posting>*>> lists;
        for (std::size_t p = 0; p < pieces; ++p) {
            const auto list = m_runs.find(runKey(text, p * run));
            lists.emplace_back(p * run, list == m_runs.end() ? nullptr : &list->second);
        }
        const auto size = [](const auto& entry) { return entry.second ? entry.second->size() : 0; };
        std::nth_element(lists.begin(), lists.begin() + static_cast<std::ptrdiff_t>(most),
                         lists.end(),
                         [&](const auto& a, const auto& b) { return size(a) < size(b); });
        for (std::size_t k = 0; k <= most; ++k) {
            if (!lists[k].second) continue;
            const std::size_t at = lists[k].first;
            for (const Posting& posting : *lists[k].second)
                if (posting.version == m_version[posting.group] && posting.position + most >= at &&
                    posting.position <= at + most)
                    found.push_back(posting.group);
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return true;
    }

private:
    static constexpr std::size_t run = 3;
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    struct Posting {
        std::uint32_t group;
        std::uint32_t position;
        std::uint32_t version;
    };

    static std::uint64_t runKey(const std::u32string& text, std::size_t at) {
        return static_cast<std::uint64_t>(text[at]) |
               static_cast<std::uint64_t>(text[at + 1]) << 21 |
               static_cast<std::uint64_t>(text[at + 2]) << 42;
    }
    static void insertSorted(std::vector<std::size_t>& list, std::size_t value) {
        list.insert(std::lower_bound(list.begin(), list.end(), value), value);
    }
    static void eraseSorted(std::vector<std::size_t>& list, std::size_t value) {
        const auto at = std::lower_bound(list.begin(), list.end(), value);
        if (at != list.end() && *at == value) list.erase(at);
    }

    const std::vector<ComparedText>& m_texts;
    std::vector<std::size_t> m_representative;
    std::vector<std::uint32_t> m_version;
    std::unordered_map<std::u32string, std::vector<std::size_t>> m_byText;
    std::vector<std::vector<std::size_t>> m_byLength;
    std::unordered_map<std::uint64_t, std::vector<Posting>> m_runs;
};

// A reading without what the recogniser adds and drops at will between two frames: white space
// and underscores.
std::string looseText(std::string_view text) {
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '_') kept += c;
    return kept;
}

// What `frame` reads on the row of `region`, from where `region` starts on: its lines that share
// the row and reach past that start, left to right.
std::string rowText(const TimelineApiKeyAnalyzer::FrameText& frame,
                    const TimelineNormalizedRect& region) {
    std::vector<const TimelineApiKeyAnalyzer::FrameText::Line*> row;
    for (const TimelineApiKeyAnalyzer::FrameText::Line& line : frame.lines) {
        const TimelineNormalizedRect& r = line.region;
        const double shared =
            std::min(r.y + r.height, region.y + region.height) - std::max(r.y, region.y);
        if (shared < 0.5 * std::min(r.height, region.height)) continue;
        if (r.x + r.width <= region.x || r.x >= region.x + region.width) continue;
        row.push_back(&line);
    }
    std::sort(row.begin(), row.end(),
              [](const auto* a, const auto* b) { return a->region.x < b->region.x; });
    std::string text;
    for (const auto* line : row) text += line->text;
    return looseText(text);
}

// The misreadings a reading of `matched` bytes may hold between two frames.
std::size_t misreadingsAllowed(std::size_t matched) {
    return matched / 8 + (matched >= 6 ? 1 : 0);
}

// Whether a row shows `line` (loose), or the start of it with its label whole (`label` bytes)
// while it is typed or erased: the end of the row then reads as the start of the line.
bool rowShows(const std::string& row, const std::string& line, std::size_t label) {
    if (row.empty() || line.empty()) return false;
    const std::size_t n = row.size();
    const std::size_t m = line.size();
    // edits[j]: the fewest edits that turn a stretch of the row ending at its current byte into
    // line[0, j); a stretch may start anywhere.
    std::vector<std::size_t> previous(m + 1);
    std::vector<std::size_t> current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
    std::size_t inside = previous[m];
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = 0;
        for (std::size_t j = 1; j <= m; ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (row[i - 1] == line[j - 1] ? 0 : 1)});
        std::swap(previous, current);
        inside = std::min(inside, previous[m]);
    }
    // All of the line somewhere in the row.
    if (inside <= misreadingsAllowed(m)) return true;
    // The row ends with the start of the line, its label whole.
    const std::size_t least = label >= 2 ? label - 2 : std::min<std::size_t>(m, 4);
    if (n < least) return false;
    for (std::size_t j = std::max<std::size_t>(1, least); j <= m; ++j)
        if (previous[j] <= misreadingsAllowed(j)) return true;
    return false;
}

// Whether a row shows `line` as `rowShows` has it, or with the start of a long label lost: read
// alone, a row that changed comes back in pieces, and the first of them (a prompt) often reads as
// nothing. The label's second half, and at least eight bytes of it, still stand.
bool rowShowsLine(const std::string& row, const std::string& line, std::size_t label) {
    if (rowShows(row, line, label)) return true;
    const std::size_t kept = std::max<std::size_t>(8, label - label / 2);
    if (label <= kept) return false;
    return rowShows(row, line.substr(label - kept), kept);
}

using FrameTexts = std::vector<TimelineApiKeyAnalyzer::FrameText>;

// Walks the frames from the one at `from` (an index into `order`, time order) by `step` while
// the row of the observation still shows its line; the time of the first frame that does not
// (of two in a row), or none when every frame does.
std::optional<double> lastFrameNotShowing(const FrameTexts& frames,
                                          const std::vector<std::size_t>& order,
                                          std::ptrdiff_t from, std::ptrdiff_t step,
                                          const Observation& observation) {
    const std::string line = looseText(observation.line);
    const std::size_t label =
        looseText(std::string_view(observation.line).substr(0, observation.secretStart)).size();
    const auto& keyRow = observation.wrappedFrom;
    const std::string keyLine = keyRow ? looseText(keyRow->line) : std::string();
    const std::size_t keyLabel =
        keyRow ? looseText(std::string_view(keyRow->line).substr(0, keyRow->secretStart)).size()
               : 0;
    // A wrapped row shows its value where it reads nothing while its key's row shows the key.
    const auto showsAt = [&](const TimelineApiKeyAnalyzer::FrameText& frame) {
        const std::string row = rowText(frame, observation.lineRegion);
        if (rowShowsLine(row, line, label)) return true;
        return keyRow && row.empty() &&
               rowShowsLine(rowText(frame, keyRow->lineRegion), keyLine, keyLabel);
    };
    // A frame the recogniser misread (its row cut otherwise, the cursor read as a character)
    // between two that show the line does not end the walk; two in a row do.
    std::optional<double> missed;
    for (std::ptrdiff_t k = from; k >= 0 && k < static_cast<std::ptrdiff_t>(order.size());) {
        // Frames of one time (several movies) show the line when one of them does.
        const double time = frames[order[k]].time;
        bool shows = false;
        std::ptrdiff_t next = k;
        for (; next >= 0 && next < static_cast<std::ptrdiff_t>(order.size()) &&
               std::abs(frames[order[next]].time - time) < 1e-9;
             next += step)
            shows = shows || showsAt(frames[order[next]]);
        if (!shows && missed) return missed;
        missed = shows ? std::nullopt : std::optional<double>(time);
        k = next;
    }
    return missed;
}

TimelineNormalizedRect unitedRegions(const TimelineNormalizedRect& a,
                                     const TimelineNormalizedRect& b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left,
            std::max(a.y + a.height, b.y + b.height) - top};
}

// Whether a sample stands on the row of the first sample of its stretch: text that scrolls, even
// a little at a time, leaves it.
bool onRowOf(const TimelineNormalizedRect& first, const TimelineNormalizedRect& sample) {
    const double across =
        std::min(first.x + first.width, sample.x + sample.width) - std::max(first.x, sample.x);
    return across > 0 && std::abs(sample.y - first.y) <= 0.25 * first.height &&
           std::abs(sample.height - first.height) <= 0.5 * first.height;
}

bool holds(const TimelineNormalizedRect& outer, const TimelineNormalizedRect& inner) {
    constexpr double slack = 0.002;
    return outer.x - slack <= inner.x && outer.y - slack <= inner.y &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// The region a detection covers at t, as it is drawn: its sample at or before t (its first
// before them), with the next one between two samples. Its samples are in time order.
TimelineNormalizedRect coveredAt(const TimelineRedactionDetection& d, double t) {
    const auto& samples = d.samples;
    const auto after =
        std::upper_bound(samples.begin() + 1, samples.end(), t + 1e-9,
                         [](double time, const TimelineRedactionSample& s) { return time < s.t; });
    const std::size_t k = static_cast<std::size_t>(after - samples.begin()) - 1;
    TimelineNormalizedRect region = samples[k].region;
    if (samples[k].t < t && k + 1 < samples.size())
        region = unitedRegions(region, samples[k + 1].region);
    return region;
}

// Whether `other` covers every sample of `d` within its span.
bool coveredBy(const TimelineRedactionDetection& d, const TimelineRedactionDetection& other) {
    if (d.samples.empty() || other.samples.empty()) return false;
    if (d.start < other.start - 1e-9 || d.end > other.end + 1e-9) return false;
    return std::all_of(d.samples.begin(), d.samples.end(), [&](const TimelineRedactionSample& s) {
        return holds(coveredAt(other, s.t), s.region);
    });
}

// Below this confidence a reading of a line is a guess.
constexpr double unsureReading = 0.2;
// The fewest characters of a text read surely that vouch for an unsure reading holding them.
constexpr std::size_t sureTextLength = 16;

// Two regions on one row that share most of the narrower one's width.
bool samePlace(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    const double across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return across >= 0.5 * std::min(a.width, b.width) && down >= 0.5 * std::min(a.height, b.height);
}

// Where one detection ends and another at its place starts a moment later (the same text read
// two ways, or a frame between misread), the first holds on until the second starts: no frame
// between them shows the text uncovered.
void bridgeGaps(std::vector<TimelineRedactionDetection>& detections) {
    constexpr double longestGap = 0.5;
    std::vector<std::size_t> byStart(detections.size());
    for (std::size_t k = 0; k < byStart.size(); ++k) byStart[k] = k;
    std::sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
        return detections[a].start < detections[b].start;
    });
    std::vector<double> starts;
    for (const std::size_t k : byStart) starts.push_back(detections[k].start);
    for (TimelineRedactionDetection& d : detections) {
        if (d.samples.empty()) continue;
        const TimelineNormalizedRect& last = d.samples[d.samples.size() - 1].region;
        std::optional<double> next;
        for (auto at = std::upper_bound(starts.begin(), starts.end(), d.end + 1e-9);
             at != starts.end() && *at <= d.end + longestGap; ++at) {
            const TimelineRedactionDetection& other =
                detections[byStart[static_cast<std::size_t>(at - starts.begin())]];
            if (!other.samples.empty() && samePlace(last, other.samples[0].region)) {
                next = *at;
                break;
            }
        }
        if (next) d.end = *next;
    }
}

// The tallest box of a detection's samples.
double tallestSample(const TimelineRedactionDetection& d) {
    double tallest = 0;
    for (const TimelineRedactionSample& s : d.samples) tallest = std::max(tallest, s.region.height);
    return tallest;
}

// Where a detection at one place starts while another there still shows or has just ended (the
// same text read two ways), the two are one: a detection that starts anew where the text already
// showed reads as a secret appearing then, and the keys typed then as its typing. At each time the
// one covers what each of its parts covered then. Two that would cover more than a line at some
// time together (two alike rows, one detection's samples on either) stay apart.
void mergeAtOnePlace(std::vector<TimelineRedactionDetection>& detections) {
    constexpr double longestGap = 0.5;
    std::vector<std::size_t> byStart(detections.size());
    for (std::size_t k = 0; k < byStart.size(); ++k) byStart[k] = k;
    std::sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
        return detections[a].start < detections[b].start;
    });
    std::vector<bool> merged(detections.size(), false);
    for (std::size_t i = 0; i < byStart.size(); ++i) {
        TimelineRedactionDetection& into = detections[byStart[i]];
        if (merged[byStart[i]] || into.samples.empty()) continue;
        std::vector<std::size_t> parts{byStart[i]};
        std::vector<double> partEnds{into.end};
        double line = tallestSample(into);
        // What the parts cover together at t.
        const auto unitedAt = [&](double t, std::optional<TimelineNormalizedRect> region) {
            for (std::size_t k = 0; k < parts.size(); ++k) {
                const TimelineRedactionDetection& part = detections[parts[k]];
                if (t < part.start - 1e-9 || t > partEnds[k] + 1e-9) continue;
                region = region ? unitedRegions(*region, coveredAt(part, t)) : coveredAt(part, t);
            }
            return region;
        };
        for (std::size_t j = i + 1; j < byStart.size(); ++j) {
            const TimelineRedactionDetection& later = detections[byStart[j]];
            if (later.start > into.end + longestGap) break;
            if (merged[byStart[j]] || later.samples.empty()) continue;
            bool atItsPlace = false;
            for (std::size_t k = 0; k < parts.size() && !atItsPlace; ++k)
                atItsPlace = later.start <= partEnds[k] + longestGap &&
                             samePlace(coveredAt(detections[parts[k]], later.start),
                                       later.samples[0].region);
            if (!atItsPlace) continue;
            const double taller = std::max(line, tallestSample(later));
            bool withinALine = true;
            for (const TimelineRedactionSample& s : later.samples) {
                const std::optional<TimelineNormalizedRect> both = unitedAt(s.t, s.region);
                if (both->height > 1.25 * taller) {
                    withinALine = false;
                    break;
                }
            }
            if (!withinALine) continue;
            parts.push_back(byStart[j]);
            partEnds.push_back(later.end);
            line = taller;
            into.end = std::max(into.end, later.end);
            into.confidence = std::max(into.confidence, later.confidence);
            merged[byStart[j]] = true;
        }
        if (parts.size() == 1) continue;

        std::vector<TimelineRedactionSample> samples;
        for (const std::size_t p : parts)
            samples.insert(samples.end(), detections[p].samples.begin(),
                           detections[p].samples.end());
        std::stable_sort(samples.begin(), samples.end(),
                         [](const auto& a, const auto& b) { return a.t < b.t; });
        std::vector<TimelineRedactionSample> joined;
        for (const TimelineRedactionSample& s : samples) {
            if (!joined.empty() && std::abs(joined.back().t - s.t) <= 1e-9) continue;
            TimelineRedactionSample at = s;
            at.region = *unitedAt(s.t, s.region);
            joined.push_back(at);
        }
        into.samples = CowArray<TimelineRedactionSample>(std::move(joined));
    }
    std::vector<TimelineRedactionDetection> kept;
    for (std::size_t k = 0; k < detections.size(); ++k)
        if (!merged[k]) kept.push_back(std::move(detections[k]));
    detections = std::move(kept);
}

}  // namespace

// Each observation joins the group whose longest reading is most like its own (at least 0.85
// alike), among those the nearest, among those the first made; the order in which groups are
// tried changes nothing. Each text is measured once, and only groups whose texts may be as alike
// are compared: those with the very text, those of the last second (where a misreading of a
// text on screen finds its own), then those the index finds no less alike than the best so far.
std::vector<TimelineApiKeyAnalyzer::Cluster> TimelineApiKeyAnalyzer::clusterObservations(
    std::vector<CredentialObservation> observations) {
    sortByTime(observations);
    std::erase_if(observations,
                  [](const CredentialObservation& o) { return o.match.canonicalText.empty(); });
    std::vector<ComparedText> texts;
    texts.reserve(observations.size());
    CharacterCodes codes;
    for (const CredentialObservation& observation : observations)
        texts.push_back(comparedText(observation, codes));

    struct Group {
        std::vector<std::size_t> members;
        std::size_t representative = 0;
        // The pass over an observation's candidates that last tried the group.
        std::size_t tried = 0;
    };
    std::vector<Group> groups;
    GroupIndex index(texts);
    std::vector<std::size_t> recent;
    std::vector<std::size_t> found;
    EditDistanceRows rows;
    std::size_t pass = 0;
    constexpr double least = 0.85;
    for (std::size_t k = 0; k < observations.size(); ++k) {
        const CredentialObservation& observation = observations[k];
        const ComparedText& text = texts[k];
        const std::size_t size = text.characters.size();
        std::optional<std::size_t> chosen;
        double chosenDistance = 0;
        double threshold = least;
        ++pass;
        const auto consider = [&](std::size_t g) {
            Group& group = groups[g];
            if (group.tried == pass) return;
            group.tried = pass;
            const ComparedText& representative = texts[group.representative];
            if (similarityBound(size, representative.characters.size()) < threshold) return;
            const CredentialObservation& last = observations[group.members.back()];
            // Seen on the same frame: the text shows twice, in two places.
            if (std::abs(observation.time - last.time) < 1e-9) return;
            const double distance = centreDistance(observation, last);
            if (observation.time - last.time < 0.5 && distance > 0.35) return;
            const std::optional<double> similarity =
                similarityAtLeast(text, representative, threshold, rows);
            if (!similarity) return;
            if (!chosen || *similarity > threshold || distance < chosenDistance ||
                (distance == chosenDistance && g < *chosen)) {
                chosen = g;
                threshold = *similarity;
                chosenDistance = distance;
            }
        };
        if (const std::vector<std::size_t>* same = index.withText(text.characters))
            for (const std::size_t g : *same) consider(g);
        if (!chosen) {
            std::erase_if(recent, [&](std::size_t g) {
                return observations[groups[g].members.back()].time < observation.time - 1.0;
            });
            for (const std::size_t g : recent) consider(g);
            // The lengths of texts that may still be as alike, and the edits that allows.
            std::size_t shortest = size;
            while (shortest > 0 && similarityBound(size, shortest - 1) >= threshold) --shortest;
            std::size_t longest = size;
            while (longest < index.longestLength() &&
                   similarityBound(size, longest + 1) >= threshold)
                ++longest;
            if (index.within(text.characters, editsWithin(threshold, longest), found)) {
                for (const std::size_t g : found) consider(g);
            } else {
                for (std::size_t length = shortest; length <= longest; ++length)
                    for (const std::size_t g : index.withLength(length)) consider(g);
            }
        }
        if (!chosen) {
            chosen = groups.size();
            groups.push_back({{k}, k, pass});
            index.file(*chosen, k);
        } else {
            Group& group = groups[*chosen];
            group.members.push_back(k);
            const ComparedText& held = texts[group.representative];
            if (text.length > held.length ||
                (text.length == held.length &&
                 observation.match.confidence >
                     observations[group.representative].match.confidence)) {
                group.representative = k;
                index.file(*chosen, k);
            }
        }
        if (std::find(recent.begin(), recent.end(), *chosen) == recent.end())
            recent.push_back(*chosen);
    }
    std::vector<Cluster> clusters;
    for (const Group& group : groups) {
        if (group.members.size() < 2) continue;
        Cluster cluster;
        cluster.observations.reserve(group.members.size());
        for (const std::size_t k : group.members)
            cluster.observations.push_back(std::move(observations[k]));
        clusters.push_back(std::move(cluster));
    }
    return clusters;
}

std::string TimelineApiKeyAnalyzer::representativeText(const Cluster& cluster) {
    const CredentialObservation* representative = representativeOf(cluster.observations);
    return representative ? representative->match.canonicalText : std::string();
}

std::optional<TimelineRedactionDetection> TimelineApiKeyAnalyzer::makeDetection(
    const Cluster& cluster) {
    std::vector<CredentialObservation> observations = cluster.observations;
    sortByTime(observations);
    if (observations.empty()) return std::nullopt;

    std::vector<TimelineRedactionSample> samples;
    samples.reserve(observations.size());
    double confidence = 0;
    for (const CredentialObservation& observation : observations) {
        samples.push_back({observation.time, observation.match.region, observation.match.confidence,
                           TimelineRedactionSampleSource::anchor});
        confidence = samples.size() == 1 ? observation.match.confidence
                                         : std::max(confidence, observation.match.confidence);
    }
    const CredentialObservation& representative = *representativeOf(observations);
    const TimelineRedactionSample& middle = samples[samples.size() / 2];

    TimelineRedactionDetection detection;
    detection.id = Uuid::random();
    detection.kind = representative.match.kind;
    detection.start = observations.front().time;
    detection.end = observations.back().time;
    detection.representativeTime = middle.t;
    detection.region = middle.region;
    detection.summary = representative.match.summary;
    detection.preview =
        maskedRedactionPreview(representative.match.canonicalText, representative.match.kind);
    detection.samples = CowArray<TimelineRedactionSample>(std::move(samples));
    detection.confidence = confidence;
    detection.origin = TimelineRedactionOrigin::ocr;
    detection.row = 0;
    return detection;
}

std::optional<TimelineRedactionDetection> TimelineApiKeyAnalyzer::makeDetection(
    const Cluster& cluster, const ScanRange& range) {
    std::optional<TimelineRedactionDetection> detection = makeDetection(cluster);
    if (!detection) return detection;
    double firstSample = cluster.observations.front().match.sampleTime;
    double lastSample = firstSample;
    for (const CredentialObservation& observation : cluster.observations) {
        firstSample = std::min(firstSample, observation.match.sampleTime);
        lastSample = std::max(lastSample, observation.match.sampleTime);
    }
    const double lower = std::min(range.start, range.end);
    const double upper = std::max(range.start, range.end);
    detection->start =
        std::clamp(std::min(detection->start, firstSample - range.interval), lower, upper);
    // Seen on the last sample: the text may stay to the end, the last frame's whole length too.
    if (lastSample >= range.lastSample - 1e-6)
        detection->end = upper;
    else
        detection->end =
            std::clamp(std::max(detection->end, lastSample + range.interval), lower, upper);
    detection->start = std::min(detection->start, detection->end);
    return detection;
}

std::vector<TimelineRedactionDetection> TimelineApiKeyAnalyzer::makeDetections(
    std::vector<CredentialObservation> observations, const std::vector<FrameText>& frames,
    const ScanRange& range, const std::function<void(double fraction)>& progress) {
    // A report each hundredth of the way; the clustering counts as a quarter of it.
    double reported = 0;
    const auto advance = [&](double fraction) {
        if (progress && fraction >= reported + 0.01) {
            reported = fraction;
            progress(fraction);
        }
    };
    std::vector<std::size_t> order(frames.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return frames[a].time < frames[b].time; });
    const auto firstFrameAfter = [&](double t) {
        return static_cast<std::ptrdiff_t>(
            std::upper_bound(order.begin(), order.end(), t + 1e-9,
                             [&](double time, std::size_t k) { return time < frames[k].time; }) -
            order.begin());
    };
    const auto lastFrameBefore = [&](double t) {
        return static_cast<std::ptrdiff_t>(std::lower_bound(order.begin(), order.end(), t - 1e-9,
                                                            [&](std::size_t k, double time) {
                                                                return frames[k].time < time;
                                                            }) -
                                           order.begin()) -
               1;
    };
    const double lower = std::min(range.start, range.end);
    const double upper = std::max(range.start, range.end);

    const std::vector<Cluster> clusters = clusterObservations(std::move(observations));
    advance(0.25);
    // The texts read surely somewhere, each once, gathered when a run first needs them. A text
    // read unsurely is no guess when it holds one of them or lies within one: a key typed so that
    // it wrapped and read surely, then listed whole on one row in a reading unsure of its letters.
    std::optional<std::vector<std::string>> sureTexts;
    const auto readSurelyElsewhere = [&](const std::vector<Observation>& run) {
        if (!sureTexts) {
            sureTexts.emplace();
            for (const Cluster& cluster : clusters)
                for (const Observation& o : cluster.observations)
                    if (o.match.confidence >= unsureReading &&
                        userPerceivedCharacterCount(o.match.canonicalText) >= sureTextLength)
                        sureTexts->push_back(o.match.canonicalText);
            std::sort(sureTexts->begin(), sureTexts->end());
            sureTexts->erase(std::unique(sureTexts->begin(), sureTexts->end()), sureTexts->end());
        }
        return std::any_of(run.begin(), run.end(), [&](const Observation& o) {
            const std::string& text = o.match.canonicalText;
            if (userPerceivedCharacterCount(text) < sureTextLength) return false;
            return std::any_of(sureTexts->begin(), sureTexts->end(), [&](const std::string& sure) {
                return text.find(sure) != std::string::npos || sure.find(text) != std::string::npos;
            });
        });
    };
    std::size_t grouped = 0;
    for (const Cluster& cluster : clusters) grouped += cluster.observations.size();
    std::size_t done = 0;
    std::vector<TimelineRedactionDetection> detections;
    for (const Cluster& cluster : clusters) {
        done += cluster.observations.size();
        advance(0.25 + 0.7 * static_cast<double>(done) / static_cast<double>(grouped));
        // One run a place: the text gone from its place for a while and back elsewhere (the
        // same key typed, then listed) is hidden in each place, never across the lines between.
        std::vector<std::vector<Observation>> runs(1);
        for (const Observation& o : cluster.observations) {
            if (!runs.back().empty()) {
                const Observation& last = runs.back().back();
                const double tall = std::max(last.match.region.height, o.match.region.height);
                if (o.time - last.time > 3 * range.interval && centreDistance(o, last) > tall)
                    runs.emplace_back();
            }
            runs.back().push_back(o);
        }
        for (std::vector<Observation>& run : runs) {
            if (run.empty()) continue;
            // Readings this unsure of every letter (a digest's line read as a token) make no
            // detection on their own; a key's rows below it read as sure as the key.
            if (std::none_of(
                    run.begin(), run.end(),
                    [](const Observation& o) { return o.match.confidence >= unsureReading; }) &&
                !readSurelyElsewhere(run))
                continue;
            std::optional<TimelineRedactionDetection> detection = makeDetection(Cluster{run});
            if (!detection) continue;
            // Each stretch of samples at one place covers the text as far as its longest readings
            // reached: a frame that read it in part (misread, or still being typed) hides all of
            // it. Where it starts, and its top and bottom, are those most readings agree on: one
            // reading that took a piece of the label for the text moves none of them.
            auto& samples = detection->samples.mutableElements();
            for (std::size_t first = 0; first < samples.size();) {
                std::size_t end = first + 1;
                while (end < samples.size() && onRowOf(samples[first].region, samples[end].region))
                    ++end;
                std::vector<double> lefts;
                std::vector<double> tops;
                std::vector<double> bottoms;
                std::vector<double> rights;
                for (std::size_t k = first; k < end; ++k) {
                    const TimelineNormalizedRect& r = samples[k].region;
                    lefts.push_back(r.x);
                    tops.push_back(r.y);
                    bottoms.push_back(r.y + r.height);
                    rights.push_back(r.x + r.width);
                }
                // As far as a quarter of the readings reach: those that took another window's
                // text beside the key for more of it widen their own samples, not every other.
                const std::size_t agreeing = rights.size() / 4;
                std::nth_element(rights.begin(), rights.begin() + static_cast<long>(agreeing),
                                 rights.end(), std::greater<>());
                const double reach = rights[agreeing];
                const auto median = [](std::vector<double>& values) {
                    std::nth_element(values.begin(), values.begin() + values.size() / 2,
                                     values.end());
                    return values[values.size() / 2];
                };
                const double left = median(lefts);
                const double top = median(tops);
                const double bottom = median(bottoms);
                for (std::size_t k = first; k < end; ++k) {
                    const double right =
                        std::max(reach, samples[k].region.x + samples[k].region.width);
                    samples[k].region = {left, top, std::max(0.0, right - left),
                                         std::max(0.0, bottom - top)};
                }
                first = end;
            }
            detection->region = samples[samples.size() / 2].region;

            // Back through the frames of its typing, on to the last that shows it.
            const Observation& earliest = run.front();
            const Observation& latest = run.back();
            const std::optional<double> before =
                lastFrameNotShowing(frames, order, lastFrameBefore(earliest.time), -1, earliest);
            const std::optional<double> after =
                lastFrameNotShowing(frames, order, firstFrameAfter(latest.time), 1, latest);
            double firstSample = earliest.match.sampleTime;
            double lastSample = latest.match.sampleTime;
            for (const Observation& o : run) {
                firstSample = std::min(firstSample, o.match.sampleTime);
                lastSample = std::max(lastSample, o.match.sampleTime);
            }
            // Without the frames' readings, a step of the sampling on each side; every frame
            // read showing it, the range's end.
            if (before)
                detection->start = std::min(detection->start, *before);
            else if (frames.empty())
                detection->start = std::min(detection->start, firstSample - range.interval);
            else
                detection->start = lower;
            if (after)
                detection->end = std::max(detection->end, *after);
            else if (frames.empty() && lastSample < range.lastSample - 1e-6)
                detection->end = std::max(detection->end, lastSample + range.interval);
            else
                detection->end = upper;
            detection->start = std::clamp(detection->start, lower, upper);
            detection->end = std::clamp(detection->end, detection->start, upper);
            detections.push_back(std::move(*detection));
        }
    }

    // A detection another one covers at each of its samples adds nothing (a key's reading while
    // it was typed, inside the detection of the whole key).
    std::vector<bool> redundant(detections.size(), false);
    for (std::size_t a = 0; a < detections.size(); ++a)
        for (std::size_t b = 0; b < detections.size() && !redundant[a]; ++b)
            if (a != b && !redundant[b] && coveredBy(detections[a], detections[b]))
                redundant[a] = true;
    std::vector<TimelineRedactionDetection> kept;
    for (std::size_t k = 0; k < detections.size(); ++k)
        if (!redundant[k]) kept.push_back(std::move(detections[k]));
    mergeAtOnePlace(kept);
    bridgeGaps(kept);
    advance(1.0);
    return kept;
}

}  // namespace vexelo
