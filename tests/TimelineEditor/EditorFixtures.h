#pragma once

// A small project with every lane populated, and helpers that read a lane's times and tell which
// fields of a project an operation changed, so a test can check every lane after an edit.
//
// Every time is a multiple of 0.5 s, so shifts and cuts stay exact in binary floating point.
//
//   tracks     screen (screencast), zoom, overlays, redactions, webcam, webcam_layout,
//              microphone (audio, source "Microphone"), music (audio, source "Music"),
//              subtitles, agent, cursor
//   clips      microphone 0…20, music 2…6, screen 0…8 (source 0…8) and 10…20 (source 10…20),
//              webcam 0…20; the screen track has a gap 8…10
//   zoom       keyframe 3; segments 2…6 (camera targets 3 and 5) and 12…16; punch 13…15
//   overlays   annotation 4…9; visual asset 11…15; chapters 0 and 12
//   subtitles  1…3, 9…11, 15…17; words 1…2, 2…3, 9…11, 15…17
//   privacy    manual redaction 5…7 (samples 5, 6, 7), OCR redaction 13…16 (samples 13, 14.5, 16),
//              text replacement 10…12 (samples 10, 11, 12)
//   recorded   activity 1, 6, 11, 16; pointer samples 0, 5, 10, 15, 19.5; clicks 5.5, 12.5;
//              scrolls 7, 14; keys 3, 13; contexts 0, 10; editor events 2, 12; browser events
//              4, 14; agent events 1, 10…14, 16; cursor visibility 6…8
//   webcam     presentation 0, 10; style keyframes 0, 12; layout segments 2…5, 14…18
//   suggestions cut 8…10, speed-up 16…18 (×2)
//   length     sourceDuration = duration = outPoint = 20, inPoint 0, playhead 6; nothing selected

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::fixtures {

// A readable, stable id: 00000000-0000-4000-8000-0000000000NN.
inline Uuid fixtureID(std::uint8_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[6] = 0x40;
    bytes[8] = 0x80;
    bytes[15] = n;
    return Uuid(bytes);
}

struct EditorFixture {
    TimelineProject project;

    Uuid micClip = fixtureID(1);
    Uuid musicClip = fixtureID(2);
    Uuid screenClipA = fixtureID(3);  // 0…8
    Uuid screenClipB = fixtureID(4);  // 10…20
    Uuid webcamClip = fixtureID(5);
    Uuid zoomKeyframe = fixtureID(10);
    Uuid zoomSegmentA = fixtureID(11);  // 2…6, with camera targets
    Uuid zoomSegmentB = fixtureID(12);  // 12…16
    Uuid cameraTarget3 = fixtureID(13);
    Uuid cameraTarget5 = fixtureID(14);
    Uuid punch = fixtureID(15);
    Uuid annotation = fixtureID(20);
    Uuid visualAsset = fixtureID(21);
    Uuid visualAssetLibraryItem = fixtureID(22);
    Uuid chapterIntro = fixtureID(23);
    Uuid chapterDemo = fixtureID(24);
    Uuid subtitleHello = fixtureID(30);   // 1…3
    Uuid subtitleMiddle = fixtureID(31);  // 9…11
    Uuid subtitleEnd = fixtureID(32);     // 15…17
    Uuid manualRedaction = fixtureID(40);
    Uuid ocrRedaction = fixtureID(41);
    Uuid textReplacement = fixtureID(42);
    Uuid cursorVisibility = fixtureID(50);
    Uuid webcamLayoutA = fixtureID(51);  // 2…5
    Uuid webcamLayoutB = fixtureID(52);  // 14…18
    Uuid cutSuggestion = fixtureID(60);
    Uuid speedUpSuggestion = fixtureID(61);
    Uuid agentToolUse = fixtureID(70);  // 10…14
    Uuid primaryMedia = fixtureID(80);
};

inline TimelineTrack fixtureTrack(std::string id, TimelineTrackKind kind,
                                  std::optional<std::string> source = std::nullopt) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.source = std::move(source);
    t.hasContent = true;
    t.editable = true;
    t.isVisible = true;
    return t;
}

inline TimelineTrackClip fixtureClip(Uuid id, std::string trackID, double start, double end,
                                     double sourceStart, double sourceEnd) {
    TimelineTrackClip c;
    c.id = id;
    c.trackID = std::move(trackID);
    c.start = start;
    c.end = end;
    c.sourceStart = sourceStart;
    c.sourceEnd = sourceEnd;
    return c;
}

inline TimelineRedactionSample fixtureSample(double t) {
    TimelineRedactionSample s;
    s.t = t;
    s.region = {0.1, 0.2, 0.3, 0.1};
    return s;
}

// The project above, with its ids.
EditorFixture makeEditorFixture();

// The first item of a lane with the id, or nullptr.
template <class Lane>
auto findByID(Lane& lane, const Uuid& id) -> decltype(&*std::begin(lane)) {
    for (auto& item : lane)
        if (item.id == id) return &item;
    return nullptr;
}

// A piece-table lane reads its items by value: the item with the id, if any.
template <class T, class Timing>
std::optional<T> findByID(const RecordedLane<T, Timing>& lane, const Uuid& id) {
    for (const T& item : lane)
        if (item.id == id) return item;
    return std::nullopt;
}

// (start, end) of a range item; a point item gives (t, t); an agent event its span when it has
// one; a browser event without a time gives NaN.
template <class Item>
std::pair<double, double> itemSpan(const Item& item) {
    if constexpr (requires {
                      item.startTime;
                      item.endTime;
                  }) {
        return {item.startTime, item.endTime};
    } else if constexpr (requires { item.endT; }) {
        return {item.t, item.endT.value_or(item.t)};
    } else if constexpr (requires {
                             item.start;
                             item.end;
                         }) {
        return {item.start, item.end};
    } else if constexpr (requires { item.t.value_or(0.0); }) {
        double t = item.t.value_or(std::numeric_limits<double>::quiet_NaN());
        return {t, t};
    } else if constexpr (requires { item.t; }) {
        return {item.t, item.t};
    } else {
        return {item.start, item.start};  // chapters
    }
}

// The spans of every item of a lane, in lane order.
template <class Lane>
std::vector<std::pair<double, double>> spans(const Lane& lane) {
    std::vector<std::pair<double, double>> out;
    for (const auto& item : lane) out.push_back(itemSpan(item));
    return out;
}

// The start (or time) of every item of a lane, in lane order.
template <class Lane>
std::vector<double> times(const Lane& lane) {
    std::vector<double> out;
    for (const auto& item : lane) out.push_back(itemSpan(item).first);
    return out;
}

// The clips of one track, in list order.
inline std::vector<TimelineTrackClip> clipsOfTrack(const TimelineProject& p,
                                                   const std::string& trackID) {
    std::vector<TimelineTrackClip> out;
    for (const auto& c : p.trackClips)
        if (c.trackID == trackID) out.push_back(c);
    return out;
}

// The names of the project's fields that differ between two projects, in declaration order;
// "another field" when the projects differ in a field this list does not know.
std::vector<std::string> changedFields(const TimelineProject& a, const TimelineProject& b);

// The names of the time-ordered lanes whose items are not in ascending start order.
std::vector<std::string> unsortedLanes(const TimelineProject& p);

}  // namespace vexelo::fixtures
