#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"

#include <QSignalBlocker>

namespace vexelo {

int kelvarPhysicalControlHeight(KelvarPhysicalToggle::Size size) {
    switch (size) {
        case KelvarPhysicalToggle::Size::small:
            return 24;
        case KelvarPhysicalToggle::Size::regular:
            return 28;
        case KelvarPhysicalToggle::Size::large:
            return 34;
    }
    return 28;
}

KelvarPhysicalToggle::KelvarPhysicalToggle(const QString& title, const QString& systemImage,
                                           Size size, bool fillWidth, QWidget* parent)
    : QPushButton(title, parent), m_systemImage(systemImage), m_size(size) {
    setCheckable(true);
    setObjectName(title);
    setMinimumHeight(kelvarPhysicalControlHeight(size));
    setSizePolicy(fillWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty("systemImage", systemImage);
}

void KelvarPhysicalToggle::setOn(bool on) {
    const QSignalBlocker blocker(this);
    setChecked(on);
}

}  // namespace vexelo
