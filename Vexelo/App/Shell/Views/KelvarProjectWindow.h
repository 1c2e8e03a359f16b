#pragma once

// The "Project" window of one package. The editor is not built yet: until it is, the window
// names the package and says so.

#include <QMainWindow>
#include <QString>

class QLabel;

namespace vexelo {

class KelvarProjectWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1500;
    static constexpr int defaultHeight = 980;

    // `packagePath` standardized; it need not exist (the window then says it cannot open it).
    explicit KelvarProjectWindow(const QString& packagePath, QWidget* parent = nullptr);

    const QString& packagePath() const { return m_packagePath; }
    // The package's file name without its extension.
    static QString displayName(const QString& packagePath);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_packagePath;
    QLabel* m_name;
    QLabel* m_path;
    QLabel* m_note;
};

}  // namespace vexelo
