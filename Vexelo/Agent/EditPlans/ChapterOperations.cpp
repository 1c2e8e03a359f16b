// The chapter operations: named markers on the timeline, added, moved, renamed and deleted.

#include <algorithm>
#include <optional>
#include <string>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineSuggestions.h"

namespace vexelo {

namespace {

using ChapterOp = VexelEditPlanOperationType;
using ChapterEdit = TimelineEditOperation;

// A given time outside the project is brought in, and the agent told.
double chapterTimeInProject(const VexelEditPlanOperation& op, double fallback,
                            EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const std::optional<double> given = op.time();
    const double time = std::min(std::max(given.value_or(fallback), 0.0), project.duration);
    if (given && *given != time)
        c.warnChangedValue(op.type, "time", *given, time, projectTimeRangeText(project));
    return time;
}

// Searched in the lane's arrays: ids are never re-timed, and no title is copied on the way.
std::optional<TimelineChapter> chapterWithID(const TimelineProject& project, const Uuid& id) {
    const std::size_t i = project.chapters.indexOfStored(
        [&](const TimelineChapter& chapter) { return chapter.id == id; });
    if (i == project.chapters.size()) return std::nullopt;
    return project.chapters[i];
}

void compileAddChapter(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const double time = chapterTimeInProject(op, project.playhead, c);
    const std::string title = requiredTrimmedString(op.title(), "chapter title");
    const std::optional<Uuid> given = op.chapterID();
    const Uuid id = given.value_or(Uuid::random());
    // Chapters are updated and deleted by id: a second chapter of one id would be edited with
    // the first. Only a given id can be one already taken; a drawn one is looked up in no list.
    if (given && chapterWithID(project, id))
        throwInvalidEditPlanRequest("Chapter '" + id.uuidString() + "' already exists.");
    c.appendEdit(ChapterEdit::AddChapter{.value = {.id = id, .start = time, .title = title}});
    c.appendDescription("Add chapter '" + title + "' at " + editPlanSecondsText(time));
}

void compileUpdateChapter(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const std::optional<Uuid> id = op.chapterID();
    const std::optional<TimelineChapter> chapter = id ? chapterWithID(project, *id) : std::nullopt;
    if (!chapter) throwInvalidEditPlanRequest("updateChapter requires a valid chapterID.");
    const double time = chapterTimeInProject(op, chapter->start, c);
    const std::string title = trimmedNonEmpty(op.title()).value_or(chapter->title);
    c.appendEdit(ChapterEdit::UpdateChapter{.value = {.id = *id, .start = time, .title = title}});
    c.appendDescription("Update chapter '" + title + "'");
}

void compileDeleteChapter(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const std::optional<Uuid> id = op.chapterID();
    if (!id) throwInvalidEditPlanRequest("deleteChapter requires chapterID.");
    c.appendEdit(ChapterEdit::DeleteChapter{.id = *id});
    c.appendDescription("Delete chapter " + id->uuidString());
}

}  // namespace

void compileChapterOperation(const VexelEditPlanOperation& operation,
                             EditPlanCompilation& compilation) {
    switch (operation.type) {
        case ChapterOp::addChapter:
            return compileAddChapter(operation, compilation);
        case ChapterOp::updateChapter:
            return compileUpdateChapter(operation, compilation);
        case ChapterOp::deleteChapter:
            return compileDeleteChapter(operation, compilation);
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo
