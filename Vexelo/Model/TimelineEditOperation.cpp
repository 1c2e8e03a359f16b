/*
 * Expands the case list into lookup tables indexed by case number, checks the list at compile
 * time, and manages the lifetime of the payload inside the hand-made union. Copying, moving and
 * destroying all go through destroyPayload and constructPayload, which switch on the case to reach
 * the one live member. Between those two calls the storage holds no payload, so nothing in between
 * may throw.
 */
#include "Vexelo/Model/TimelineEditOperation.h"

#include <iterator>
#include <memory>

namespace vexelo {

namespace {

using Case = TimelineEditOperationCase;
using Group = TimelineEditHandlerGroup;

// Row n belongs to case number n. VEXELO_FIELD is empty because this expansion ignores the payload
// fields, and both macros are undefined afterwards so the next expansion can define them anew.
constexpr std::string_view caseNames[] = {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) #name,
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
};

constexpr bool recordedInHistory[] = {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) recorded,
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
};

constexpr Group handlerGroups[] = {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) Group::group,
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
};

constexpr std::size_t caseCount = TimelineEditOperation::caseCount;
// Ties the tables to the count written in the header: adding a row to the list without raising
// caseCount stops the build.
static_assert(std::size(caseNames) == caseCount);
static_assert(std::size(recordedInHistory) == caseCount);
static_assert(std::size(handlerGroups) == caseCount);
static_assert(static_cast<std::size_t>(Case::applyShortsTemplate) == caseCount - 1);

// Compares the names with only the first letter raised: SetTrimRange matches setTrimRange, while
// SettrimRange doesn't. The empty check comes first because front() needs a character.
constexpr bool isPayloadName(std::string_view payload, std::string_view name) {
    if (payload.size() != name.size() || name.empty()) return false;
    const char first = name.front();
    const char upper = (first >= 'a' && first <= 'z') ? char(first - 'a' + 'A') : first;
    return payload.front() == upper && payload.substr(1) == name.substr(1);
}

// A row whose number is not its position, or whose payload is not named after its case, fails
// the build rather than shifting every later case. Payloads must move without throwing, so
// that assignment never leaves an operation without a live payload.
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields)                  \
    static_assert(static_cast<std::size_t>(Case::name) == number,                         \
                  "case " #name " is not in row " #number);                               \
    static_assert(isPayloadName(#Payload, #name), #Payload " is not named after " #name); \
    static_assert(std::is_nothrow_move_constructible_v<TimelineEditOperation::Payload>);
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD

}  // namespace

// Leaves m_case as it was, so a constructPayload must follow unless the object itself is ending; a
// second call would destroy the same payload twice.
void TimelineEditOperation::destroyPayload() noexcept {
    switch (m_case) {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) \
    case Case::name:                                                     \
        std::destroy_at(&m_storage.name);                                \
        break;
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
    }
}

// Expects storage without a live payload. m_case is set last, once the copy has succeeded; if it
// throws inside the copy constructor, the destructor doesn't run on the unfinished object.
void TimelineEditOperation::constructPayload(const TimelineEditOperation& other) {
    switch (other.m_case) {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) \
    case Case::name:                                                     \
        std::construct_at(&m_storage.name, other.m_storage.name);        \
        break;
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
    }
    m_case = other.m_case;
}

// The source keeps its case and a moved-from payload, which its own destructor still has to
// destroy.
void TimelineEditOperation::constructPayload(TimelineEditOperation&& other) noexcept {
    switch (other.m_case) {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields)     \
    case Case::name:                                                         \
        std::construct_at(&m_storage.name, std::move(other.m_storage.name)); \
        break;
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
    }
    m_case = other.m_case;
}

TimelineEditOperation::TimelineEditOperation(const TimelineEditOperation& other) {
    constructPayload(other);
}

TimelineEditOperation::TimelineEditOperation(TimelineEditOperation&& other) noexcept {
    constructPayload(std::move(other));
}

TimelineEditOperation& TimelineEditOperation::operator=(const TimelineEditOperation& other) {
    if (this != &other) {
        // Copy first: a copy that throws leaves this operation as it was.
        TimelineEditOperation copy(other);
        // From here on nothing can throw, since the payload is moved out of the finished copy.
        destroyPayload();
        constructPayload(std::move(copy));
    }
    return *this;
}

TimelineEditOperation& TimelineEditOperation::operator=(TimelineEditOperation&& other) noexcept {
    // Without this test, self-assignment would destroy the payload and then move from it.
    if (this != &other) {
        destroyPayload();
        constructPayload(std::move(other));
    }
    return *this;
}

TimelineEditOperation::~TimelineEditOperation() {
    // The union's own destructor is empty, so the payload's strings and vectors are released here.
    destroyPayload();
}

std::string_view TimelineEditOperation::caseName(TimelineEditOperationCase operationCase) {
    // The case is used directly as an index, so it must be one of the declared cases, not an
    // arbitrary number cast to the enum.
    return caseNames[static_cast<std::size_t>(operationCase)];
}

bool TimelineEditOperation::isRecordedInHistory(TimelineEditOperationCase operationCase) {
    return recordedInHistory[static_cast<std::size_t>(operationCase)];
}

TimelineEditHandlerGroup TimelineEditOperation::handlerGroup(
    TimelineEditOperationCase operationCase) {
    return handlerGroups[static_cast<std::size_t>(operationCase)];
}

}  // namespace vexelo
