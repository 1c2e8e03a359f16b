#pragma once

// The small pure rules the privacy analyses apply to text read off the screen: whether it looks
// like a web address, a sign-in address or a file path, how random it is, how a found value is
// masked for display, and where a recognised box lies on the frame. Texts are UTF-8 and counted
// in user-perceived characters.

#include <string>
#include <string_view>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRedaction.h"

namespace vexelo {

// The mask of a value too short to show any of it: four U+2022 bullets.
inline constexpr std::string_view redactionBulletMask = "\u2022\u2022\u2022\u2022";

// The masked form shown instead of a sensitive value. Keys, tokens and credentials show their
// first and last four characters only from 16 characters on, so at most half of one shows.
std::string maskedRedactionPreview(std::string_view value, TimelineRedactionKind kind);

// A recognised box (normalised, origin at the bottom left) grown by 0.01 left and right and
// 0.008 above and below, flipped to a top-left origin and kept on the frame: at least 0.02 high
// and wide, moved up when it runs past the bottom edge, cut when it runs past the right edge.
TimelineNormalizedRect recognizedTextRegion(const TimelineNormalizedRect& bottomLeftBox);

bool looksLikeURL(std::string_view text);
// A web address of a sign-in step, or one whose query carries a credential-like parameter.
bool looksLikeAuthenticationURL(std::string_view text);
bool looksLikeFilePath(std::string_view text);
// Bits per character over the text's user-perceived characters; 0 for the empty text.
double shannonEntropy(std::string_view text);

}  // namespace vexelo
