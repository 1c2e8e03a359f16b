/*
 * Codes the answer about what can be recorded, and whether recording can start, from a single
 * table of keys and members.
 */
#include "Vexelo/Protocol/Agent/VexelCaptureSourcesResult.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"

namespace vexelo {

template <class Visit>
void VexelCaptureSourcesResult::codingFields(Visit&& visit) {
    using T = VexelCaptureSourcesResult;
    // Only the selected source may be absent; a list with nothing in it must still be there as a
    // key.
    visit(required("permissionGranted", &T::permissionGranted), required("displays", &T::displays),
          required("windows", &T::windows), required("microphones", &T::microphones),
          required("webcams", &T::webcams), optional("selectedSource", &T::selectedSource),
          required("settings", &T::settings), required("canStartRecording", &T::canStartRecording),
          required("warnings", &T::warnings));
}
VEXELO_CODED_BY_FIELDS(VexelCaptureSourcesResult)

}  // namespace vexelo
