#pragma once

// The editor's one command vocabulary. Every change to an open project, whether it comes from an
// inspector, a timeline gesture, a menu or key, the assistant or an agent's edit plan, is one
// TimelineEditOperation handed to the editor store. The 251 cases are listed once, in
// TimelineEditOperationCases.def; everything here is expanded from that list.
//
// A payload names its elements by their labels:
//     store.apply(TimelineEditOperation::SetTrimRange{.inPoint = 1, .outPoint = 8});
//
// An operation is a plain value that is never compared, hashed, stored in a project or written
// anywhere, so it has no equality, hashing or coding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/SoundEffectsSettings.h"
#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/Model/TimelineBackgroundSettings.h"
#include "Vexelo/Model/TimelineCursorSettings.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineMediaItem.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelinePunch3DSegment.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Model/TimelineSuggestions.h"
#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/Model/TimelineTrack.h"
#include "Vexelo/Model/TimelineTrackClip.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/Model/TimelineWebcam.h"
#include "Vexelo/Model/TimelineZoom.h"

namespace vexelo {

// The case of an operation without its payload; the underlying value is the case number
// (setPlayhead is 0, applyShortsTemplate 250).
enum class TimelineEditOperationCase : std::uint8_t {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) name,
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
};

// The reducer's seven handlers, each named after its function without "reduce"
// (projectSettings is reduceProjectSettings, webcamLayout is reduceWebcamLayout).
enum class TimelineEditHandlerGroup : std::uint8_t {
    projectSettings,
    selectionAndClips,
    transitions,
    zoomAndCursor,
    overlaysAndPrivacy,
    styleSettings,
    webcamLayout,
};

class TimelineEditOperation {
public:
    static constexpr std::size_t caseCount = 251;

    // One aggregate per case, named after it (SetPlayhead for setPlayhead), with the payload's
    // elements as fields in order and its case number as `caseNumber`.
#define VEXELO_FIELD(type, label) type label{};
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) \
    struct Payload {                                                     \
        fields static constexpr std::size_t caseNumber = number;         \
    };
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD

private:
    // A type list only; no tuple of payloads is ever built.
    using PayloadList = std::tuple<
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) Payload,
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
        void>;

public:
    // The payload struct of case number N.
    template <std::size_t N>
    requires(N < caseCount) using PayloadAt = std::tuple_element_t<N, PayloadList>;

    template <class P>
    static constexpr bool isPayload = requires {
        P::caseNumber;
        requires P::caseNumber < caseCount;
        requires std::is_same_v<PayloadAt<P::caseNumber>, P>;
    };

    // Every payload converts to the operation of its case. There is no default operation.
    template <class P>
    requires isPayload<P> TimelineEditOperation(P payload)
        : m_case(static_cast<TimelineEditOperationCase>(P::caseNumber)) {
        ::new (static_cast<void*>(&m_storage)) P(std::move(payload));
    }

    TimelineEditOperation(const TimelineEditOperation& other);
    TimelineEditOperation(TimelineEditOperation&& other) noexcept;
    TimelineEditOperation& operator=(const TimelineEditOperation& other);
    TimelineEditOperation& operator=(TimelineEditOperation&& other) noexcept;
    ~TimelineEditOperation();

    // 0…250, the declaration order.
    std::size_t caseNumber() const {
        return static_cast<std::size_t>(m_case);
    }
    TimelineEditOperationCase operationCase() const {
        return m_case;
    }
    std::string_view caseName() const {
        return caseName(m_case);
    }
    // Whether a change made by this operation leaves an undo step (selections and the playhead
    // don't, except selectBoundaryTransition and selectIDEEvent).
    bool isRecordedInHistory() const {
        return isRecordedInHistory(m_case);
    }
    // The reducer handler that carries the operation out.
    TimelineEditHandlerGroup handlerGroup() const {
        return handlerGroup(m_case);
    }

    static std::string_view caseName(TimelineEditOperationCase operationCase);
    static bool isRecordedInHistory(TimelineEditOperationCase operationCase);
    static TimelineEditHandlerGroup handlerGroup(TimelineEditOperationCase operationCase);

    // The payload when the operation is of P's case, else null.
    template <class P>
    requires isPayload<P>
    const P* payloadIf() const {
        return P::caseNumber == caseNumber() ? static_cast<const P*>(storageAddress()) : nullptr;
    }
    template <class P>
    requires isPayload<P> P* payloadIf() {
        return P::caseNumber == caseNumber() ? static_cast<P*>(storageAddress()) : nullptr;
    }

    // Calls the visitor with the payload; every call must give the same type. The visitor is
    // instantiated for all 251 payloads, so visit from a .cpp file rather than a header.
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        switch (m_case) {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) \
    case TimelineEditOperationCase::name:                                \
        return std::forward<Visitor>(visitor)(m_storage.name);
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
        }
        std::abort();
    }
    template <class Visitor>
    decltype(auto) visit(Visitor&& visitor) {
        switch (m_case) {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) \
    case TimelineEditOperationCase::name:                                \
        return std::forward<Visitor>(visitor)(m_storage.name);
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
        }
        std::abort();
    }

private:
    // A hand-made tagged union rather than std::variant: with 251 alternatives the standard
    // variant takes minutes and gigabytes to compile its destructor alone. The members are
    // named after their cases; m_case says which one is alive.
    union Storage {
        Storage() {}
        ~Storage() {}
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) Payload name;
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
    };

    // A union and its members share one address, so this is the address of the live payload.
    const void* storageAddress() const {
        return &m_storage;
    }
    void* storageAddress() {
        return &m_storage;
    }

    void destroyPayload() noexcept;
    void constructPayload(const TimelineEditOperation& other);
    void constructPayload(TimelineEditOperation&& other) noexcept;

    TimelineEditOperationCase m_case;
    Storage m_storage;
};

}  // namespace vexelo
