// The families whose compilation is not built yet: each fails its operations openly, so a plan
// naming one is refused with a message instead of compiling to nothing. A family deletes its
// function here when its own .cpp lands; the file goes when the last one has.

#include <fmt/format.h>

#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

[[noreturn]] void throwFamilyNotYetBuilt(const VexelEditPlanOperation& operation) {
    throw VexelAgentError::invalidRequest(
        fmt::format("Operation '{}' is not supported yet.", rawValue(operation.type)));
}

}  // namespace

void compileAnnotationCreationOperation(const VexelEditPlanOperation& operation,
                                        EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

void compileAnnotationEditOperation(const VexelEditPlanOperation& operation, EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

void compileAnnotationPresetOperation(const VexelEditPlanOperation& operation,
                                      EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

void compileBackgroundOperation(const VexelEditPlanOperation& operation, EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

void compileVisualAssetOperation(const VexelEditPlanOperation& operation, EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

void compileWatermarkAndKeystrokeOverlayOperation(const VexelEditPlanOperation& operation,
                                                  EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

void compileWebcamOperation(const VexelEditPlanOperation& operation, EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

void compileWebcamLayoutOperation(const VexelEditPlanOperation& operation, EditPlanCompilation&) {
    throwFamilyNotYetBuilt(operation);
}

}  // namespace vexelo
