#pragma once

#include <QString>

namespace vexelo {

// One QApplication for the whole program (offscreen unless a platform is set), reading the
// pictures of the build's resources folder.
void ensureShellTestApplication();

// A fresh, empty folder of the test process under the temporary folder; the caller removes it.
QString shellTestFolder(const char* name);

}  // namespace vexelo
