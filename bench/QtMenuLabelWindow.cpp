// The floor a Qt Widgets program starts against: one main window with a menu bar and a label,
// the window size of Vexelo's first window. It links Qt Widgets and nothing else.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    auto* label = new QLabel(QStringLiteral("A window with a menu and a label"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(560, 700);
    window.show();
    return application.exec();
}
