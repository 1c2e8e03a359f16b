#pragma once

// The export progress overlay: whether the export runs or is being cancelled, its whole
// percent and a bar.

#include <QPointer>
#include <QWidget>

#include "Vexelo/Editor/Window/EditorExportState.h"

class QLabel;
class QProgressBar;

namespace vexelo {

class ExportProgressHUDView : public QWidget {
    Q_OBJECT

public:
    explicit ExportProgressHUDView(EditorExportState& state, QWidget* parent = nullptr);

    QString titleText() const;
    QString percentText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<EditorExportState> m_state;
    QLabel* m_title;
    QLabel* m_percent;
    QProgressBar* m_bar;
};

}  // namespace vexelo
