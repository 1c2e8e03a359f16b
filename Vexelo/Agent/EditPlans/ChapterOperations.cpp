// The chapter operations: named markers on the timeline, added, moved, renamed and deleted.

#include <algorithm>
#include <string>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineSuggestions.h"

namespace vexelo {

namespace {

using ChapterOp = VexelEditPlanOperationType;
using ChapterEdit = TimelineEditOperation;

double chapterTimeInProject(double time, const TimelineProject& project) {
    return std::min(std::max(time, 0.0), project.duration);
}

const TimelineChapter* chapterWithID(const TimelineProject& project, const Uuid& id) {
    for (const TimelineChapter& chapter : project.chapters)
        if (chapter.id == id) return &chapter;
    return nullptr;
}

void compileAddChapter(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const double time = chapterTimeInProject(op.time().value_or(project.playhead), project);
    const std::string title = requiredTrimmedString(op.title(), "chapter title");
    const Uuid id = op.chapterID().value_or(Uuid::random());
    // Chapters are updated and deleted by id: a second chapter of one id would be edited with
    // the first.
    if (chapterWithID(project, id))
        throwInvalidEditPlanRequest("Chapter '" + id.uuidString() + "' already exists.");
    c.appendEdit(ChapterEdit::AddChapter{.value = {.id = id, .start = time, .title = title}});
    c.appendDescription("Add chapter '" + title + "' at " + editPlanSecondsText(time));
}

void compileUpdateChapter(const VexelEditPlanOperation& op, EditPlanCompilation& c) {
    const TimelineProject& project = c.workingProject();
    const std::optional<Uuid> id = op.chapterID();
    const TimelineChapter* chapter = id ? chapterWithID(project, *id) : nullptr;
    if (!chapter) throwInvalidEditPlanRequest("updateChapter requires a valid chapterID.");
    const double time = chapterTimeInProject(op.time().value_or(chapter->start), project);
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
