#pragma once

// The look and content every new annotation of a kind starts from, whoever makes it (the
// inspector's add card, an agent's plan). Text kinds use the families Debian ships.

#include "Vexelo/Model/TimelineAnnotationStyle.h"

namespace vexelo {

TitleCardStyle startingTitleCardStyle();
LowerThirdStyle startingLowerThirdStyle();
CalloutStyle startingCalloutStyle();
CodeSnippetStyle startingCodeSnippetStyle();
// Numbered 1; the caller numbers it on from the project's steps.
StepCounterStyle startingStepCounterStyle();

}  // namespace vexelo
